import type { CSSProperties, ReactNode } from 'react';
import { SITE_HOST } from '../../lib/appInfo';
import { formatCurrency, formatDate } from '../../lib/format';
import type { Company } from '../../lib/types';
import { sampleInvoice, sampleVat, usable, withAlpha, type DesignColors, type PreviewDates } from './designRules';

// The pieces the six preview designs are drawn from. Colours come as typed:
// a colour that is not complete yet leaves its style out.

export type Alignment = 'left' | 'center' | 'right';

/** What every design reads, prepared once per drawing. */
export interface Sheet {
  company: Company;
  /** Usable colours (none while incomplete). */
  primary?: string;
  secondary?: string;
  accent?: string;
  /** The typed colours, for the alpha forms. */
  colors: DesignColors;
  logo: string | null;
  logoSize: number;
  alignment: Alignment;
  /** The company name, or none when it is hidden. */
  name: string | null;
  today: string;
  dueDate: string;
  term: string;
  closing: string;
  credit: string;
  money: (cents: number) => string;
}

export function sheetFrom(props: {
  colors: DesignColors;
  company: Company;
  logoPreview: string | null;
  previewDates: PreviewDates;
  hideCompanyName: boolean;
}): Sheet {
  const { colors, company } = props;
  const align = company.logo_alignment;
  return {
    company,
    primary: usable(colors.primary),
    secondary: usable(colors.secondary),
    accent: usable(colors.accent),
    colors,
    logo: props.logoPreview,
    logoSize: company.logo_size ?? 60,
    alignment: align === 'center' || align === 'right' ? align : 'left',
    name: props.hideCompanyName ? null : company.name,
    today: formatDate(props.previewDates.today, company),
    dueDate: formatDate(props.previewDates.dueDate, company),
    term: `${company.default_payment_term} dagen`,
    closing: company.is_kor
      ? 'Vrijgesteld van btw op grond van de kleineondernemersregeling (KOR)'
      : 'Hartelijk dank voor uw opdracht',
    credit: `Gemaakt met ${SITE_HOST}`,
    money: (cents) => formatCurrency(cents, company),
  };
}

export const pt = (size: number): CSSProperties => ({ fontSize: `${size}pt` });

/** Amounts never break between the symbol and the number. */
export const nowrap: CSSProperties = { whiteSpace: 'nowrap' };

/** A border of a colour that may be missing: then there is no border. */
export function rule(width: string, color: string | undefined): string | undefined {
  return color ? `${width} solid ${color}` : undefined;
}

/** A company field counts as shown when it is present and not empty. */
export const shown = (value: string | null | undefined): value is string => !!value;

export const justify: Record<Alignment, CSSProperties['justifyContent']> = {
  left: 'flex-start',
  center: 'center',
  right: 'flex-end',
};

/** The logo, fitted inside the logo size in height and the design's width limit. */
export function Logo({ sheet, maxWidth, place, style }: { sheet: Sheet; maxWidth: string; place?: Alignment; style?: CSSProperties }) {
  if (!sheet.logo) return null;
  const image = (
    <img
      src={sheet.logo}
      alt="Logo"
      style={{ height: `${sheet.logoSize}px`, width: 'auto', maxWidth, objectFit: 'contain', display: 'block' }}
    />
  );
  return <div style={{ display: 'flex', justifyContent: place ? justify[place] : undefined, ...style }}>{image}</div>;
}

/** Lines of text, one per entry; a `null` entry is left out. */
export function Lines({ lines, style }: { lines: (ReactNode | null)[]; style?: CSSProperties }) {
  return (
    <>
      {lines
        .filter((l) => l !== null)
        .map((l, i) => (
          <div key={i} style={style}>
            {l === '' ? '\u00a0' : l}
          </div>
        ))}
    </>
  );
}

/** Address, phone, e-mail, KvK and VAT number; the address line is always there. */
export function companyFieldLines(c: Company): (string | null)[] {
  return [
    c.address,
    shown(c.phone) ? `Tel: ${c.phone}` : null,
    shown(c.email) ? `Email: ${c.email}` : null,
    shown(c.kvk_number) ? `KvK: ${c.kvk_number}` : null,
    shown(c.vat_number) ? `BTW: ${c.vat_number}` : null,
  ];
}

export function CompanyLines({ sheet }: { sheet: Sheet }) {
  return <Lines style={pt(8)} lines={companyFieldLines(sheet.company)} />;
}

const customer = sampleInvoice.customer;

export function CustomerLines({ withVat = true, size = 8 }: { withVat?: boolean; size?: number }) {
  return (
    <>
      <div style={{ ...pt(9), fontWeight: 500 }}>{customer.name}</div>
      <Lines
        style={pt(size)}
        lines={[`t.a.v. ${customer.contact}`, customer.address, customer.city, withVat ? `BTW: ${customer.vat}` : null]}
      />
    </>
  );
}

export function DatesRow({ sheet }: { sheet: Sheet }) {
  const items: [string, string][] = [
    ['Factuurdatum:', sheet.today],
    ['Vervaldatum:', sheet.dueDate],
    ['Betalingstermijn:', sheet.term],
  ];
  return (
    <div style={{ display: 'flex', gap: '1.5rem' }}>
      {items.map(([label, value]) => (
        <div key={label}>
          <div style={{ ...pt(8), fontWeight: 700, color: sheet.accent }}>{label}</div>
          <div style={pt(9)}>{value}</div>
        </div>
      ))}
    </div>
  );
}

export type Variant = 'modern' | 'classic' | 'bold';

function headerStyle(sheet: Sheet, variant: Variant): CSSProperties {
  if (variant === 'modern') return { background: sheet.primary, color: 'white' };
  if (variant === 'classic')
    return {
      background: withAlpha(sheet.colors.secondary, '15'),
      borderTop: rule('2px', sheet.primary),
      borderBottom: rule('2px', sheet.primary),
      color: sheet.primary,
    };
  return { background: withAlpha(sheet.colors.secondary, '10'), color: sheet.primary };
}

const cell: CSSProperties = { padding: '8px' };

export function LinesTable({ sheet, variant, style }: { sheet: Sheet; variant: Variant; style?: CSSProperties }) {
  const row = { borderBottom: rule('1px', withAlpha(sheet.colors.secondary, '20')) };
  return (
    <div style={style}>
      <table style={{ width: '100%', borderCollapse: 'collapse', ...pt(9) }}>
        <thead>
          <tr style={headerStyle(sheet, variant)}>
            <th style={{ ...cell, textAlign: 'left' }}>Omschrijving</th>
            <th style={{ ...cell, textAlign: 'center', width: '4rem' }}>Aantal</th>
            <th style={{ ...cell, textAlign: 'right', width: '6rem' }}>Prijs</th>
            <th style={{ ...cell, textAlign: 'center', width: '4rem' }}>BTW</th>
            <th style={{ ...cell, textAlign: 'right', width: '6rem' }}>Totaal</th>
          </tr>
        </thead>
        <tbody>
          {sampleInvoice.items.map((item) => (
            <tr key={item.desc} style={row}>
              <td style={cell}>{item.desc}</td>
              <td style={{ ...cell, textAlign: 'center' }}>{item.qty}</td>
              <td style={{ ...cell, textAlign: 'right', ...nowrap }}>{sheet.money(item.price)}</td>
              <td style={{ ...cell, textAlign: 'center' }}>{item.vat}%</td>
              <td style={{ ...cell, textAlign: 'right', fontWeight: 500, ...nowrap }}>{sheet.money(item.total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function totalBoxStyle(sheet: Sheet, variant: Variant): CSSProperties {
  if (variant === 'modern') return { background: sheet.primary, color: 'white', borderRadius: '4px' };
  if (variant === 'classic') return { border: rule('2px', sheet.primary), color: sheet.primary };
  return { background: sheet.accent, color: 'white', borderRadius: '8px' };
}

const between: CSSProperties = { display: 'flex', justifyContent: 'space-between', gap: '1rem' };

export function Totals({ sheet, variant, style }: { sheet: Sheet; variant: Variant; style?: CSSProperties }) {
  return (
    <div style={{ width: '16rem', marginLeft: 'auto', ...style }}>
      <div
        style={{
          ...between,
          ...pt(10),
          padding: '4px 0',
          borderBottom: variant === 'classic' ? rule('1px', withAlpha(sheet.colors.secondary, '20')) : undefined,
        }}
      >
        <span>Subtotaal (excl. BTW):</span>
        <span style={nowrap}>{sheet.money(sampleInvoice.subtotal)}</span>
      </div>
      {sampleVat.map((v) => (
        <div key={v.rate} style={{ ...between, ...pt(10), padding: '4px 0' }}>
          <span>BTW {v.rate}%:</span>
          <span style={nowrap}>{sheet.money(v.amount)}</span>
        </div>
      ))}
      <div style={{ ...between, ...pt(12), fontWeight: 700, padding: '8px 12px', marginTop: '8px', ...totalBoxStyle(sheet, variant) }}>
        <span>Totaal (incl. BTW):</span>
        <span style={nowrap}>{sheet.money(sampleInvoice.total)}</span>
      </div>
    </div>
  );
}

export function PaymentBlock({ sheet }: { sheet: Sheet }) {
  const c = sheet.company;
  return (
    <div>
      <div style={{ ...pt(10), fontWeight: 700, color: sheet.primary, marginBottom: '4px' }}>Betaalinformatie:</div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '1rem', ...pt(9) }}>
        <div>
          <Lines lines={[shown(c.iban) ? `IBAN: ${c.iban}` : null, shown(c.bic) ? `BIC: ${c.bic}` : null]} />
        </div>
        <div>
          <div>
            Kenmerk: <span style={{ color: sheet.accent }}>{sampleInvoice.invoiceNumber}</span>
          </div>
          <div>Gelieve te betalen voor {sheet.dueDate}</div>
        </div>
      </div>
    </div>
  );
}

export function NotesBox({ sheet, variant }: { sheet: Sheet; variant: Variant }) {
  const { colors } = sheet;
  const look: Record<Variant, { box: CSSProperties; title?: string }> = {
    modern: { box: { background: withAlpha(colors.accent, '08') }, title: sheet.accent },
    classic: {
      box: { background: withAlpha(colors.accent, '05'), border: rule('1px', withAlpha(colors.accent, '30')) },
      title: sheet.accent,
    },
    bold: { box: { background: withAlpha(colors.primary, '08') }, title: sheet.primary },
  };
  return (
    <div style={{ padding: '12px', borderRadius: '6px', marginTop: '12px', ...look[variant].box }}>
      <div style={{ ...pt(9), fontWeight: 700, color: look[variant].title }}>Opmerkingen:</div>
      <div style={{ ...pt(8), color: sheet.secondary }}>
        Dit is een voorbeeld factuur. Bedankt voor uw vertrouwen in onze diensten.
      </div>
    </div>
  );
}

export function FooterLines({ sheet }: { sheet: Sheet }) {
  return (
    <div style={{ textAlign: 'center', ...pt(8), color: sheet.secondary, marginTop: '12px' }}>
      <div style={{ opacity: 0.6 }}>{sheet.closing}</div>
      <div style={{ opacity: 0.4 }}>{sheet.credit}</div>
    </div>
  );
}
