import { describe, expect, it } from 'vitest';
import { testCompany as company } from '../../test/company';
import {
  chooseTemplate,
  choicesFromCompany,
  initialChoices,
  isValidColor,
  logoDataUrl,
  previewDatesFrom,
  recordToSave,
  sampleVat,
  vatBreakdown,
  withAlpha,
} from './designRules';

describe('colours', () => {
  it.each([
    ['#3b82f6', true],
    ['#3B82F6', true],
    ['#3b82f', false],
    ['#fff', false],
    ['3b82f6', false],
    ['blue', false],
    ['#3b82f6 ', false],
    ['#3b82g6', false],
    ['', false],
  ])('%j is valid: %s', (color, valid) => {
    expect(isValidColor(color)).toBe(valid);
    expect(withAlpha(color, '30')).toBe(valid ? `${color}30` : undefined);
  });
});

describe('loading the design from the company record', () => {
  it.each([
    ['nothing stored', {}, initialChoices],
    [
      'every setting stored',
      {
        invoice_template: 'studio',
        primary_color: '#112233',
        secondary_color: '#445566',
        accent_color: '#778899',
        hide_company_name_in_invoice: true,
        invoice_font: 'ibm-plex-serif',
        logo_size: 120,
        logo_alignment: 'right',
      },
      {
        template: 'studio',
        colors: { primary: '#112233', secondary: '#445566', accent: '#778899' },
        hideCompanyName: true,
        font: 'ibm-plex-serif',
        logoSize: 120,
        logoAlignment: 'right',
      },
    ],
    [
      // An invalid colour takes the default of its role, not the design's own.
      'invalid colours under a design of its own colours',
      { invoice_template: 'bold', primary_color: '#abc', secondary_color: 'red', accent_color: '#10B981' },
      { ...initialChoices, template: 'bold', colors: { primary: '#3b82f6', secondary: '#1e293b', accent: '#10B981' } },
    ],
    ['an unknown design and font', { invoice_template: 'fancy', invoice_font: 'comic-sans' }, initialChoices],
    ['design names are exact', { invoice_template: 'Classic' }, initialChoices],
    ['a logo size below the slider is kept', { logo_size: 10 }, { ...initialChoices, logoSize: 10 }],
    ['an odd alignment is kept as stored', { logo_alignment: 'justify' }, { ...initialChoices, logoAlignment: 'justify' }],
    ['an empty alignment starts at left', { logo_alignment: '' }, initialChoices],
  ] as const)('%s', (_, stored, expected) => {
    expect(choicesFromCompany({ ...company, ...stored })).toEqual(expected);
  });
});

describe('the record a save sends', () => {
  it('stores the choices and keeps every other field as loaded', () => {
    const loaded = { ...company, logo_path: 'attachments/logo.png', invoice_template: 'fancy' };
    const choices = { ...chooseTemplate(initialChoices, 'classic'), font: 'roboto' as const, logoSize: 85, logoAlignment: 'center', hideCompanyName: true };
    expect(recordToSave(loaded, choices)).toEqual({
      ...loaded,
      invoice_template: 'classic',
      primary_color: '#1e40af',
      secondary_color: '#374151',
      accent_color: '#059669',
      invoice_font: 'roboto',
      logo_size: 85,
      logo_alignment: 'center',
      hide_company_name_in_invoice: true,
    });
  });

  it.each([
    ['a five-digit primary', { primary: '#3b82f', secondary: '#000000', accent: '#ffffff' }, ['#3b82f6', '#000000', '#ffffff']],
    ['all invalid', { primary: '', secondary: 'zwart', accent: '#12' }, ['#3b82f6', '#1e293b', '#10b981']],
    ['typed capitals are kept', { primary: '#AABBCC', secondary: '#1e293b', accent: '#10b981' }, ['#AABBCC', '#1e293b', '#10b981']],
  ])('%s', (_, colors, stored) => {
    const record = recordToSave(company, { ...chooseTemplate(initialChoices, 'bold'), colors });
    expect([record.primary_color, record.secondary_color, record.accent_color]).toEqual(stored);
  });

  it('sends no font for the standard font', () => {
    expect(recordToSave({ ...company, invoice_font: 'roboto' }, initialChoices).invoice_font).toBeNull();
  });
});

describe('choosing a design', () => {
  it('replaces all three colours by the design’s own', () => {
    const edited = { ...initialChoices, colors: { primary: '#000000', secondary: '#111111', accent: '#22' } };
    expect(chooseTemplate(edited, 'classic').colors).toEqual({ primary: '#1e40af', secondary: '#374151', accent: '#059669' });
  });
});

describe('the sample invoice', () => {
  it('has one VAT row of 21 % with 179,55', () => {
    expect(sampleVat).toEqual([{ rate: 21, amount: 17955 }]);
  });

  it('rounds VAT per line before adding, and lists rates ascending', () => {
    const line = (total: number, vat: number) => ({ desc: '', qty: 1, price: total, vat, total });
    expect(vatBreakdown([line(1001, 21), line(1001, 21), line(250, 9), line(500, 0)])).toEqual([
      { rate: 0, amount: 0 },
      { rate: 9, amount: 23 },
      { rate: 21, amount: 420 },
    ]);
  });

  it('falls due 14 days after today', () => {
    expect(previewDatesFrom(new Date('2026-12-25T23:30:00Z'))).toEqual({
      today: '2026-12-25T23:30:00.000Z',
      dueDate: '2027-01-08T23:30:00.000Z',
    });
  });
});

describe('the logo shown', () => {
  it.each([
    ['data:image/svg+xml;base64,PHN2Zy8+', 'data:image/svg+xml;base64,PHN2Zy8+'],
    ['data:image/png;base64,iVBORw0KGgo=', 'data:image/png;base64,iVBORw0KGgo='],
    ['https://example.com/logo.svg', null],
    ['attachments/logo.svg', null],
  ])('%s', (answer, shown) => {
    expect(logoDataUrl(answer)).toBe(shown);
  });
});
