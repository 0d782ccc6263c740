import type { Company } from '../../lib/types';

// The invoice design: the six designs, their colours, the fonts and the logo
// settings, and how the screen reads and writes them in the company record.

export type TemplateId = 'modern' | 'classic' | 'bold' | 'studio' | 'minimal' | 'footer';

export interface DesignColors {
  primary: string;
  secondary: string;
  accent: string;
}

export interface InvoiceTemplate {
  id: TemplateId;
  name: string;
  description: string;
  defaultColors: DesignColors;
}

export const invoiceTemplates: readonly InvoiceTemplate[] = [
  {
    id: 'modern',
    name: 'Modern',
    description: 'Schone header met logo links, moderne uitstraling',
    defaultColors: { primary: '#3b82f6', secondary: '#1e293b', accent: '#10b981' },
  },
  {
    id: 'classic',
    name: 'Klassiek',
    description: 'Traditionele layout met gecentreerd logo en kaders',
    defaultColors: { primary: '#1e40af', secondary: '#374151', accent: '#059669' },
  },
  {
    id: 'bold',
    name: 'Opvallend',
    description: 'Zijbalk design met prominent logo en levendige kleuren',
    defaultColors: { primary: '#7c3aed', secondary: '#1f2937', accent: '#f59e0b' },
  },
  {
    id: 'studio',
    name: 'Studio',
    description: 'Elegant paars design met diagonale accenten en afgeronde hoeken',
    defaultColors: { primary: '#6B46C1', secondary: '#1e293b', accent: '#A78BFA' },
  },
  {
    id: 'minimal',
    name: 'Minimaal',
    description: 'Strak zwart-wit ontwerp met Item/Quantity/Price/Amount en golf-footer',
    defaultColors: { primary: '#171717', secondary: '#404040', accent: '#737373' },
  },
  {
    id: 'footer',
    name: 'Voettekst',
    description: 'Eenvoudige layout met adres- en contactgegevens in de voettekst',
    defaultColors: { primary: '#0f766e', secondary: '#1f2937', accent: '#0d9488' },
  },
];

/** Wherever a colour is missing or not valid. */
export const defaultInvoiceColors: DesignColors = { primary: '#3b82f6', secondary: '#1e293b', accent: '#10b981' };

export type FontId =
  | 'default'
  | 'roboto'
  | 'newsreader'
  | 'recursive'
  | 'ibm-plex-sans'
  | 'ibm-plex-serif'
  | 'source-sans-3'
  | 'source-serif-4';

export const invoiceFonts: readonly { id: FontId; name: string }[] = [
  { id: 'default', name: 'Standaard' },
  { id: 'roboto', name: 'Roboto' },
  { id: 'newsreader', name: 'Newsreader' },
  { id: 'recursive', name: 'Recursive' },
  { id: 'ibm-plex-sans', name: 'IBM Plex Sans' },
  { id: 'ibm-plex-serif', name: 'IBM Plex Serif' },
  { id: 'source-sans-3', name: 'Source Sans 3' },
  { id: 'source-serif-4', name: 'Source Serif 4' },
];

const FONT_STACKS: Record<Exclude<FontId, 'default'>, string> = {
  roboto: "'Roboto', sans-serif",
  newsreader: "'Newsreader', serif",
  recursive: "'Recursive', sans-serif",
  'ibm-plex-sans': "'IBM Plex Sans', sans-serif",
  'ibm-plex-serif': "'IBM Plex Serif', serif",
  'source-sans-3': "'Source Sans 3', sans-serif",
  'source-serif-4': "'Source Serif 4', serif",
};

/** The sheet's font family; none for the standard font, which keeps the page's own. */
export function fontStack(font: string): string | undefined {
  return font in FONT_STACKS ? FONT_STACKS[font as keyof typeof FONT_STACKS] : undefined;
}

export const logoAlignments = [
  { value: 'left', label: 'Links' },
  { value: 'center', label: 'Midden' },
  { value: 'right', label: 'Rechts' },
] as const;

export const LOGO_SIZE = { min: 20, max: 200, step: 5 } as const;

const COLOR = /^#[0-9a-fA-F]{6}$/;

/** "#" and exactly six hexadecimal digits; short forms and names are not valid. */
export function isValidColor(color: string | null | undefined): color is string {
  return typeof color === 'string' && COLOR.test(color);
}

/** The colour with an alpha channel ("#rrggbb" + "30"); none when the colour is not valid. */
export function withAlpha(color: string, alpha: string): string | undefined {
  return isValidColor(color) ? color + alpha : undefined;
}

/** A colour the preview may draw with; none while the user is still typing it. */
export function usable(color: string): string | undefined {
  return isValidColor(color) ? color : undefined;
}

export interface DesignChoices {
  template: TemplateId;
  colors: DesignColors;
  hideCompanyName: boolean;
  font: FontId;
  logoSize: number;
  /** Kept as stored, so an odd value survives a save; the preview reads it as "left". */
  logoAlignment: string;
}

export const initialChoices: DesignChoices = {
  template: 'modern',
  colors: defaultInvoiceColors,
  hideCompanyName: false,
  font: 'default',
  logoSize: 60,
  logoAlignment: 'left',
};

const isTemplate = (id: string | null): id is TemplateId => invoiceTemplates.some((t) => t.id === id);
const isFont = (id: string | null): id is FontId => invoiceFonts.some((f) => f.id === id);

/** The screen's choices from the stored record; what is missing or unknown keeps its initial value. */
export function choicesFromCompany(company: Company): DesignChoices {
  const color = (stored: string | null, role: keyof DesignColors) =>
    isValidColor(stored) ? stored : defaultInvoiceColors[role];
  return {
    template: isTemplate(company.invoice_template) ? company.invoice_template : initialChoices.template,
    colors: {
      primary: color(company.primary_color, 'primary'),
      secondary: color(company.secondary_color, 'secondary'),
      accent: color(company.accent_color, 'accent'),
    },
    hideCompanyName: company.hide_company_name_in_invoice === true,
    font: isFont(company.invoice_font) ? company.invoice_font : initialChoices.font,
    logoSize: company.logo_size ?? initialChoices.logoSize,
    logoAlignment: company.logo_alignment ? company.logo_alignment : initialChoices.logoAlignment,
  };
}

/** Choosing a design also takes its own colours. */
export function chooseTemplate(choices: DesignChoices, template: TemplateId): DesignChoices {
  const found = invoiceTemplates.find((t) => t.id === template) ?? invoiceTemplates[0];
  return { ...choices, template: found.id, colors: { ...found.defaultColors } };
}

/** The record to store: the loaded one with the choices; an invalid colour stores the default of its role. */
export function recordToSave(company: Company, choices: DesignChoices): Company {
  const color = (role: keyof DesignColors) =>
    isValidColor(choices.colors[role]) ? choices.colors[role] : defaultInvoiceColors[role];
  return {
    ...company,
    primary_color: color('primary'),
    secondary_color: color('secondary'),
    accent_color: color('accent'),
    invoice_template: choices.template,
    hide_company_name_in_invoice: choices.hideCompanyName,
    invoice_font: choices.font === 'default' ? null : choices.font,
    logo_size: choices.logoSize,
    logo_alignment: choices.logoAlignment,
  };
}

export interface PreviewDates {
  today: string;
  dueDate: string;
}

/** Fixed when the screen opens: now, and now plus 14 days. */
export function previewDatesFrom(now: Date): PreviewDates {
  return { today: now.toISOString(), dueDate: new Date(now.getTime() + 336 * 3600 * 1000).toISOString() };
}

export interface SampleItem {
  desc: string;
  qty: number;
  price: number;
  vat: number;
  total: number;
}

export const sampleInvoice = {
  invoiceNumber: '2026-0001',
  items: [
    { desc: 'Consultancy werkzaamheden', qty: 8, price: 8500, vat: 21, total: 68000 },
    { desc: 'Reiskostenvergoeding', qty: 1, price: 2500, vat: 21, total: 2500 },
    { desc: 'Software licentie (Jaarlijks)', qty: 1, price: 15000, vat: 21, total: 15000 },
  ] as readonly SampleItem[],
  subtotal: 85500,
  total: 103455,
  customer: {
    name: 'Voorbeeld Klant B.V.',
    contact: 'Jan Jansen',
    address: 'Kerkstraat 1',
    city: '1234 AB Amsterdam',
    vat: 'NL123456789B01',
  },
} as const;

/** VAT per rate, ascending: each line's VAT rounded to whole cents before it is added. */
export function vatBreakdown(items: readonly SampleItem[]): { rate: number; amount: number }[] {
  const byRate = new Map<number, number>();
  for (const item of items) byRate.set(item.vat, (byRate.get(item.vat) ?? 0) + Math.round((item.total * item.vat) / 100));
  return [...byRate.entries()].sort(([a], [b]) => a - b).map(([rate, amount]) => ({ rate, amount }));
}

export const sampleVat = vatBreakdown(sampleInvoice.items);

/** The logo as the page may show it: only a data URL, never an address to fetch. */
export function logoDataUrl(answer: string): string | null {
  return answer.startsWith('data:') ? answer : null;
}
