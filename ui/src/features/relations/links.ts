// Links that open outside the window: the map, a website. They go to the
// system's opener, which takes only web, mail and phone addresses.

const OUTSIDE_SCHEMES = /^(https?:|mailto:|tel:)/i;

export const opensOutside = (url: string) => OUTSIDE_SCHEMES.test(url);

/** A website as written when it begins with "http", else over https. */
export const websiteUrl = (website: string) => (website.startsWith('http') ? website : `https://${website}`);

export const mapsUrl = (address: string) => `https://www.google.com/maps?q=${encodeURIComponent(address)}`;

export interface LinkClick {
  button: number;
  metaKey: boolean;
  altKey: boolean;
  defaultPrevented: boolean;
}

/** A plain primary-button click that the page has not handled yet goes outside. */
export const isPlainClick = (click: LinkClick) =>
  click.button === 0 && !click.metaKey && !click.altKey && !click.defaultPrevented;
