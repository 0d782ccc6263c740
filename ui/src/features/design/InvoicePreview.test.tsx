// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { testCompany } from '../../test/company';
import { render, unmountAll } from '../../test/render';
import type { Company } from '../../lib/types';
import { invoiceTemplates, type DesignColors, type TemplateId } from './designRules';
import { InvoicePreview } from './InvoicePreview';

afterEach(unmountAll);

const DESIGNS = invoiceTemplates.map((t) => t.id);
const colors: DesignColors = { primary: '#3b82f6', secondary: '#1e293b', accent: '#10b981' };
const dates = { today: '2026-03-01T10:00:00.000Z', dueDate: '2026-03-15T10:00:00.000Z' };
const LOGO = 'data:image/svg+xml;base64,PHN2ZyB4bWxucz0naHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmcnLz4=';

interface Options {
  template: TemplateId;
  company?: Partial<Company>;
  colors?: Partial<DesignColors>;
  logo?: string | null;
  hide?: boolean;
  font?: string;
}

async function sheet(o: Options): Promise<HTMLElement> {
  const page = await render(
    <InvoicePreview
      template={o.template}
      colors={{ ...colors, ...o.colors }}
      company={{ ...testCompany, ...o.company }}
      logoPreview={o.logo ?? null}
      previewDates={dates}
      hideCompanyName={o.hide ?? false}
      invoiceFont={o.font ?? 'default'}
    />,
  );
  const section = page.querySelector('section');
  if (!section) throw new Error('no sheet');
  return section;
}

const text = (el: HTMLElement) => el.textContent ?? '';

describe('each design', () => {
  // What only this design shows, beside what all share.
  const own: Record<TemplateId, string[]> = {
    modern: ['Van:', 'Factureren aan:', 'Betalingstermijn:', 'Opmerkingen:'],
    classic: ['Van:', 'Factureren aan:', 'Betalingstermijn:', 'Opmerkingen:'],
    bold: ['Factureren aan:', 'Betalingstermijn', 'Opmerkingen:'],
    studio: ['FACTUUR 2026-0001', 'IBAN: NL91ABNA0417164300'],
    minimal: ['Nr. 2026-0001', 'Datum:', 'Betaalmethode: Bankoverschrijving – NL91ABNA0417164300', 'Je logo'],
    footer: ['FACTUREREN AAN', 'Betaalinformatie', 'Bakkerij De Korf\u00a0\u00a0·\u00a0\u00a0Dorpsstraat 1'],
  };

  it.each(DESIGNS)('%s draws the sample with the company formats', async (template) => {
    const s = await sheet({ template });
    expect(s.getAttribute('aria-label')).toBe(`Voorbeeld: ${invoiceTemplates.find((t) => t.id === template)?.name}`);
    for (const part of ['FACTUUR', '2026-0001', 'Voorbeeld Klant B.V.', 'Consultancy werkzaamheden', '€ 680,00', '€ 1.034,55', '01-03-2026', 'Gemaakt met ledgrin.nl', 'Hartelijk dank voor uw opdracht', ...own[template]])
      expect(text(s)).toContain(part);
    // The due date is today plus 14 days in every design but "minimal".
    expect(text(s).includes('15-03-2026')).toBe(template !== 'minimal');
  });

  it.each(DESIGNS)('%s follows the notation of the company', async (template) => {
    const s = await sheet({
      template,
      company: { currency_symbol: '$', decimal_separator: '.', thousands_separator: ',', date_format: 'MM/DD/YYYY' },
    });
    expect(text(s)).toContain('$ 1,034.55');
    expect(text(s)).toContain('03/01/2026');
  });

  it.each(DESIGNS)('%s leaves the name out when it is hidden, and keeps the logo', async (template) => {
    const shownName = await sheet({ template, logo: LOGO });
    expect(text(shownName)).toContain('Bakkerij De Korf');
    unmountAll();
    const hidden = await sheet({ template, logo: LOGO, hide: true });
    expect(text(hidden)).not.toContain('Bakkerij De Korf');
    expect(hidden.querySelector('img')?.getAttribute('src')).toBe(LOGO);
  });

  it.each(DESIGNS)('%s shows the KOR sentence for a small business', async (template) => {
    const s = await sheet({ template, company: { is_kor: true } });
    expect(text(s)).toContain('Vrijgesteld van btw op grond van de kleineondernemersregeling (KOR)');
    // Only the remark line of "minimal" keeps its thanks.
    expect(text(s).includes('Hartelijk dank voor uw opdracht')).toBe(template === 'minimal');
  });

  it.each(DESIGNS)('%s drops every IBAN line without an IBAN, also with a BIC', async (template) => {
    const s = await sheet({ template, company: { iban: '', bic: 'ABNANL2A' } });
    expect(text(s)).not.toContain('IBAN');
    expect(text(s)).not.toContain(' – ');
  });
});

describe('the logo', () => {
  it('is only ever an image, so an SVG never becomes markup of the page', async () => {
    const s = await sheet({ template: 'modern', logo: LOGO, company: { logo_size: 80 } });
    const img = s.querySelector('img');
    expect(img?.style.height).toBe('80px');
    expect(img?.style.maxWidth).toBe('240px');
    expect(s.querySelector('svg')).toBeNull();
  });

  it.each([
    ['modern', 'center', 'center'],
    ['modern', 'right', 'flex-end'],
    ['classic', 'justify', 'flex-start'],
    ['minimal', 'right', 'flex-end'],
    ['footer', 'center', 'center'],
  ] as const)('%s with alignment %s places it at %s', async (template, alignment, place) => {
    const s = await sheet({ template, logo: LOGO, company: { logo_alignment: alignment } });
    expect(s.querySelector('img')?.parentElement?.style.justifyContent).toBe(place);
  });

  it('keeps the studio details at the right with alignment "right" but no logo', async () => {
    const s = await sheet({ template: 'studio', company: { logo_alignment: 'right' } });
    const details = [...s.querySelectorAll<HTMLElement>('div')].find((d) => d.style.color === 'white');
    expect(details?.style.textAlign).toBe('right');
  });
});

describe('colours as typed', () => {
  it('draws a band without its colour while the colour is incomplete', async () => {
    const s = await sheet({ template: 'modern', colors: { primary: '#3b82f' } });
    const band = s.firstElementChild as HTMLElement;
    expect(band.style.background).toBe('');
    unmountAll();
    const complete = await sheet({ template: 'modern', colors: { primary: '#AA0000' } });
    expect((complete.firstElementChild as HTMLElement).style.background).toBe('rgb(170, 0, 0)');
  });

  it('appends the alpha channel for the tinted blocks', async () => {
    const s = await sheet({ template: 'modern' });
    const tinted = [...s.querySelectorAll<HTMLElement>('div')].map((d) => d.style.background);
    expect(tinted).toContain('rgba(16, 185, 129, 0.063)');
  });
});

describe('the font', () => {
  it.each([
    ['default', ''],
    ['roboto', "'Roboto', sans-serif"],
    ['ibm-plex-serif', "'IBM Plex Serif', serif"],
    ['source-serif-4', "'Source Serif 4', serif"],
  ])('%s sets the sheet to %j', async (font, family) => {
    const s = await sheet({ template: 'classic', font });
    expect(s.style.fontFamily.replace(/"/g, "'")).toBe(family);
  });
});
