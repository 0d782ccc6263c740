import type { ComponentType, CSSProperties } from 'react';
import { sampleInvoice, sampleVat, withAlpha, type TemplateId } from './designRules';
import {
  companyFieldLines,
  CompanyLines,
  CustomerLines,
  DatesRow,
  FooterLines,
  justify,
  Lines,
  LinesTable,
  Logo,
  NotesBox,
  nowrap,
  PaymentBlock,
  pt,
  rule,
  shown,
  Totals,
  type Sheet,
} from './PreviewBlocks';

// The six invoice designs as the preview draws them, top to bottom. The sheet
// has a 20 mm inner margin; full-bleed bands cancel it with negative margins.

const BLEED = '-20mm';
const number = sampleInvoice.invoiceNumber;
const foot: CSSProperties = { marginTop: 'auto' };
const grow: CSSProperties = { flexGrow: 1, marginBottom: '1.5rem' };

function Modern({ sheet }: { sheet: Sheet }) {
  const { alignment: align } = sheet;
  return (
    <>
      <div
        style={{
          margin: `${BLEED} ${BLEED} 1.5rem`,
          padding: '15mm 20mm',
          background: sheet.primary,
          color: 'white',
          display: 'flex',
          flexDirection: align === 'right' ? 'row-reverse' : 'row',
          alignItems: 'flex-start',
          gap: '20px',
        }}
      >
        <div style={{ flexGrow: 1, textAlign: align }}>
          <Logo sheet={sheet} maxWidth="240px" place={align} style={{ marginBottom: '0.5rem' }} />
          {sheet.name && <div style={{ ...pt(18), fontWeight: 700 }}>{sheet.name}</div>}
        </div>
        <div style={{ textAlign: align === 'right' ? 'left' : 'right' }}>
          <div style={{ ...pt(20), fontWeight: 700 }}>FACTUUR</div>
          <div style={{ ...pt(14), opacity: 0.9 }}>{number}</div>
        </div>
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '1.5rem' }}>
        <div>
          <div style={{ ...pt(8), opacity: 0.7 }}>Van:</div>
          {sheet.name && <div style={{ ...pt(9), fontWeight: 500 }}>{sheet.name}</div>}
          <CompanyLines sheet={sheet} />
        </div>
        <div style={{ textAlign: 'right' }}>
          <div style={{ ...pt(8), opacity: 0.7 }}>Factureren aan:</div>
          <CustomerLines />
        </div>
      </div>
      <div style={{ margin: '1.5rem 0', borderTop: rule('1px', withAlpha(sheet.colors.primary, '30')) }} />
      <div
        style={{
          background: withAlpha(sheet.colors.accent, '10'),
          padding: '8px 12px',
          borderRadius: '4px',
          marginBottom: '1.5rem',
        }}
      >
        <DatesRow sheet={sheet} />
      </div>
      <LinesTable sheet={sheet} variant="modern" style={grow} />
      <Totals sheet={sheet} variant="modern" style={{ marginBottom: '1.5rem' }} />
      <div style={{ ...foot, borderTop: rule('1px', withAlpha(sheet.colors.secondary, '30')), paddingTop: '1rem' }}>
        <PaymentBlock sheet={sheet} />
        <NotesBox sheet={sheet} variant="modern" />
        <FooterLines sheet={sheet} />
      </div>
    </>
  );
}

function Classic({ sheet }: { sheet: Sheet }) {
  const { alignment: align } = sheet;
  const framed: CSSProperties = {
    border: rule('2px', withAlpha(sheet.colors.primary, '40')),
    padding: '1rem',
    borderRadius: '4px',
  };
  const heading: CSSProperties = { ...pt(9), fontWeight: 700, color: sheet.primary };
  return (
    <>
      <div
        style={{
          textAlign: align,
          paddingBottom: '15mm',
          borderBottom: rule('2px', sheet.primary),
          marginBottom: '2rem',
        }}
      >
        <Logo sheet={sheet} maxWidth="300px" place={align} style={{ marginBottom: '1rem' }} />
        {sheet.name && <div style={{ ...pt(22), fontWeight: 700, color: sheet.primary }}>{sheet.name}</div>}
        <div style={pt(10)}>{sheet.company.address || '\u00a0'}</div>
      </div>
      <div
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          alignItems: 'center',
          paddingBottom: '10px',
          borderBottom: rule('1px', withAlpha(sheet.colors.secondary, '30')),
          marginBottom: '1.5rem',
        }}
      >
        <span style={{ ...pt(18), fontWeight: 700, color: sheet.primary }}>FACTUUR</span>
        <span style={{ ...pt(12), fontWeight: 600, color: sheet.accent }}>{number}</span>
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '1rem', marginBottom: '1.5rem' }}>
        <div style={framed}>
          <div style={heading}>Van:</div>
          {sheet.name && <div style={{ ...pt(9), fontWeight: 500 }}>{sheet.name}</div>}
          <CompanyLines sheet={sheet} />
        </div>
        <div style={framed}>
          <div style={heading}>Factureren aan:</div>
          <CustomerLines />
        </div>
      </div>
      <div
        style={{
          background: withAlpha(sheet.colors.secondary, '08'),
          borderLeft: rule('4px', sheet.accent),
          padding: '0.75rem',
          borderRadius: '4px',
          marginBottom: '1.5rem',
          display: 'flex',
          gap: '2rem',
          ...pt(9),
        }}
      >
        <span>
          <b style={{ fontWeight: 600 }}>Factuurdatum:</b> {sheet.today}
        </span>
        <span>
          <b style={{ fontWeight: 600 }}>Vervaldatum:</b> {sheet.dueDate}
        </span>
        <span>
          <b style={{ fontWeight: 600 }}>Betalingstermijn:</b> {sheet.term}
        </span>
      </div>
      <LinesTable sheet={sheet} variant="classic" style={grow} />
      <Totals sheet={sheet} variant="classic" style={{ marginBottom: '1.5rem' }} />
      <div style={{ ...foot, borderTop: rule('2px', sheet.primary), paddingTop: '1rem' }}>
        <PaymentBlock sheet={sheet} />
        <NotesBox sheet={sheet} variant="classic" />
        <FooterLines sheet={sheet} />
      </div>
    </>
  );
}

function Bold({ sheet }: { sheet: Sheet }) {
  const bar = sheet.accent;
  return (
    <div style={{ margin: `${BLEED} ${BLEED} 0`, display: 'flex', minHeight: '100px' }}>
      <div style={{ width: '33.333%', flexShrink: 0, background: sheet.primary, padding: '20mm', color: 'white' }}>
        <Logo sheet={sheet} maxWidth="100%" place={sheet.alignment} style={{ marginBottom: '1.5rem' }} />
        {sheet.name && <div style={{ ...pt(20), fontWeight: 700, marginBottom: '1rem' }}>{sheet.name}</div>}
        <div style={{ ...pt(9), opacity: 0.9, display: 'flex', flexDirection: 'column', gap: '0.5rem' }}>
          <Lines lines={companyFieldLines(sheet.company)} />
        </div>
        <div style={{ marginTop: '2rem', borderTop: '1px solid rgba(255, 255, 255, 0.3)', paddingTop: '1.5rem' }}>
          <div style={{ ...pt(12), fontWeight: 700, marginBottom: '0.75rem' }}>FACTUUR</div>
          <div style={{ ...pt(16), fontWeight: 700, color: bar }}>{number}</div>
        </div>
      </div>
      <div style={{ flexGrow: 1, minWidth: 0, padding: '20mm' }}>
        <div style={{ ...pt(9), fontWeight: 700, color: sheet.primary, marginBottom: '0.5rem' }}>Factureren aan:</div>
        <div style={{ ...pt(10), fontWeight: 600 }}>{sampleInvoice.customer.name}</div>
        <div style={{ marginBottom: '1.5rem' }}>
          <Lines
            style={pt(9)}
            lines={[
              `t.a.v. ${sampleInvoice.customer.contact}`,
              sampleInvoice.customer.address,
              sampleInvoice.customer.city,
              `BTW: ${sampleInvoice.customer.vat}`,
            ]}
          />
        </div>
        <div
          style={{
            padding: '1rem',
            borderRadius: '8px',
            background: withAlpha(sheet.colors.accent, '15'),
            borderLeft: rule('4px', bar),
            marginBottom: '1.5rem',
            display: 'grid',
            gridTemplateColumns: 'repeat(3, 1fr)',
            ...pt(9),
          }}
        >
          {[
            ['Factuurdatum', sheet.today],
            ['Vervaldatum', sheet.dueDate],
            ['Betalingstermijn', sheet.term],
          ].map(([label, value]) => (
            <div key={label}>
              <div style={{ fontWeight: 600, color: bar }}>{label}</div>
              <div>{value}</div>
            </div>
          ))}
        </div>
        <LinesTable sheet={sheet} variant="bold" style={{ marginBottom: '1.5rem' }} />
        <Totals sheet={sheet} variant="bold" style={{ marginBottom: '1.5rem' }} />
        <div style={{ marginTop: '1rem' }}>
          <PaymentBlock sheet={sheet} />
          <NotesBox sheet={sheet} variant="bold" />
          <FooterLines sheet={sheet} />
        </div>
      </div>
    </div>
  );
}

/** A decorative wash of the accent colour over part of a band. */
function Wash({ sheet, angle, side, polygon }: { sheet: Sheet; angle: number; side: 'left' | 'right'; polygon: string }) {
  if (!sheet.accent) return null;
  return (
    <div
      aria-hidden="true"
      style={{
        position: 'absolute',
        top: 0,
        bottom: 0,
        [side]: 0,
        width: '75%',
        opacity: 0.3,
        background: `linear-gradient(${angle}deg, ${sheet.accent} 0%, transparent 70%)`,
        clipPath: `polygon(${polygon})`,
      }}
    />
  );
}

function Studio({ sheet }: { sheet: Sheet }) {
  const c = sheet.company;
  // "center" counts as "left" here; "right" only moves a logo that is there.
  const logoRight = sheet.alignment === 'right' && !!sheet.logo;
  const cellRule = { borderBottom: rule('1px', withAlpha(sheet.colors.secondary, '20')), padding: '0.75rem 1rem' };
  const head: CSSProperties = { ...cellRule, fontWeight: 700, color: sheet.secondary };
  return (
    <>
      <div
        style={{
          position: 'relative',
          overflow: 'hidden',
          margin: `${BLEED} ${BLEED} 2rem`,
          padding: '20mm 20mm 15mm',
          background: sheet.primary,
          borderRadius: '12px 12px 0 0',
        }}
      >
        <Wash sheet={sheet} angle={135} side="right" polygon="30% 0%, 100% 0%, 100% 100%, 0% 100%" />
        <div
          style={{
            position: 'relative',
            display: 'flex',
            flexDirection: logoRight ? 'row-reverse' : 'row',
            justifyContent: 'space-between',
            alignItems: 'flex-start',
          }}
        >
          <div>
            {sheet.logo && (
              <div style={{ background: withAlpha(sheet.colors.accent, '30'), padding: '8px', borderRadius: '8px' }}>
                <Logo sheet={sheet} maxWidth={`${sheet.logoSize}px`} />
              </div>
            )}
          </div>
          <div style={{ color: 'white', textAlign: logoRight ? 'left' : 'right' }}>
            {sheet.name && <div style={{ ...pt(10), fontWeight: 700, marginBottom: '0.5rem' }}>{sheet.name}</div>}
            <Lines
              style={pt(8)}
              lines={[
                c.address,
                shown(c.phone) ? `Tel: ${c.phone}` : null,
                shown(c.email) ? c.email : null,
                shown(c.vat_number) ? `BTW nr.: ${c.vat_number}` : null,
                shown(c.kvk_number) ? `KvK: ${c.kvk_number}` : null,
                shown(c.iban) ? `IBAN: ${c.iban}` : null,
              ]}
            />
          </div>
        </div>
      </div>
      <div style={{ fontSize: '1.875rem', fontWeight: 700, color: sheet.secondary, marginBottom: '1rem' }}>
        FACTUUR {number}
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '2rem' }}>
        <div style={pt(9)}>
          <div style={{ marginBottom: '0.5rem' }}>
            <b>Factuurdatum:</b> {sheet.today}
          </div>
          <div>
            <b>Vervaldatum:</b> {sheet.dueDate}
          </div>
        </div>
        <div style={{ textAlign: 'right' }}>
          <div style={{ ...pt(9), fontWeight: 600 }}>{sampleInvoice.customer.name}</div>
          <Lines
            style={pt(8)}
            lines={[`t.a.v. ${sampleInvoice.customer.contact}`, sampleInvoice.customer.address, sampleInvoice.customer.city]}
          />
        </div>
      </div>
      <table style={{ width: '100%', borderCollapse: 'collapse', marginTop: '1.5rem', ...pt(9) }}>
        <thead>
          <tr>
            <th style={{ ...head, textAlign: 'left' }}>Aantal</th>
            <th style={{ ...head, textAlign: 'left' }}>Omschrijving</th>
            <th style={{ ...head, textAlign: 'right' }}>Prijs</th>
            <th style={{ ...head, textAlign: 'right' }}>Totaal</th>
          </tr>
        </thead>
        <tbody>
          {sampleInvoice.items.map((item) => (
            <tr key={item.desc}>
              <td style={cellRule}>{item.qty}</td>
              <td style={cellRule}>{item.desc}</td>
              <td style={{ ...cellRule, textAlign: 'right', ...nowrap }}>{sheet.money(item.price)}</td>
              <td style={{ ...cellRule, textAlign: 'right', fontWeight: 500, ...nowrap }}>{sheet.money(item.total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <PlainTotals
        sheet={sheet}
        labels={['Subtotaal', 'Totaal']}
        rule="30"
        style={{ width: '16rem', marginTop: '2rem', marginBottom: '1.5rem', color: sheet.secondary }}
      />
      <div
        style={{
          position: 'relative',
          overflow: 'hidden',
          margin: `auto ${BLEED} ${BLEED}`,
          padding: '15mm 20mm',
          background: sheet.primary,
          borderRadius: '0 0 12px 12px',
        }}
      >
        <Wash sheet={sheet} angle={225} side="left" polygon="0% 0%, 70% 0%, 100% 100%, 0% 100%" />
        <div style={{ position: 'relative', textAlign: 'center', color: 'white', ...pt(9), fontWeight: 500 }}>
          {shown(c.iban) && (
            <div>
              IBAN: <b>{c.iban}</b>
            </div>
          )}
          <div>
            Gelieve te betalen voor <b>{sheet.dueDate}</b>
          </div>
          <div>
            Kenmerk: <b>{number}</b>
          </div>
          <div style={{ ...pt(8), opacity: 0.85, marginTop: '0.5rem', fontWeight: 400 }}>{sheet.closing}</div>
          <div style={{ ...pt(8), opacity: 0.5, marginTop: '0.25rem', fontWeight: 400 }}>{sheet.credit}</div>
        </div>
      </div>
    </>
  );
}

/** The totals of "studio" and "minimal": rates written "21% BTW", the total under a rule. */
function PlainTotals({ sheet, labels, rule: alpha, style }: { sheet: Sheet; labels: [string, string]; rule: string; style: CSSProperties }) {
  const row: CSSProperties = { display: 'flex', justifyContent: 'space-between', ...pt(9), padding: '4px 0' };
  return (
    <div style={{ marginLeft: 'auto', ...style }}>
      <div style={row}>
        <span>{labels[0]}</span>
        <span style={nowrap}>{sheet.money(sampleInvoice.subtotal)}</span>
      </div>
      {sampleVat.map((v) => (
        <div key={v.rate} style={{ ...row, opacity: 0.8 }}>
          <span>{v.rate}% BTW</span>
          <span style={nowrap}>{sheet.money(v.amount)}</span>
        </div>
      ))}
      <div style={{ ...row, ...pt(10), fontWeight: 700, borderTop: rule('1px', withAlpha(sheet.colors.secondary, alpha)) }}>
        <span>{labels[1]}</span>
        <span style={nowrap}>{sheet.money(sampleInvoice.total)}</span>
      </div>
    </div>
  );
}

function Minimal({ sheet }: { sheet: Sheet }) {
  const c = sheet.company;
  const cellStyle: CSSProperties = { padding: '0.625rem', textAlign: 'right' };
  const head: CSSProperties = { ...cellStyle, fontWeight: 700, color: sheet.secondary };
  const row = { borderBottom: rule('1px', withAlpha(sheet.colors.secondary, '30')) };
  return (
    <>
      <div style={{ display: 'flex', alignItems: 'flex-end', marginBottom: '1rem', gap: '1rem' }}>
        <div style={{ flexGrow: 1 }}>
          {sheet.logo ? (
            <Logo sheet={sheet} maxWidth="180px" place={sheet.alignment} style={{ marginBottom: '0.5rem' }} />
          ) : (
            <div
              style={{
                ...pt(8),
                textTransform: 'uppercase',
                color: sheet.secondary,
                opacity: 0.6,
                marginBottom: '0.5rem',
                display: 'flex',
                justifyContent: justify[sheet.alignment],
              }}
            >
              Je logo
            </div>
          )}
          <div style={{ fontSize: '1.5rem', fontWeight: 700, color: sheet.secondary }}>FACTUUR</div>
        </div>
        <div style={{ ...pt(9), color: sheet.secondary }}>Nr. {number}</div>
      </div>
      <div style={{ ...pt(9), marginBottom: '1.25rem' }}>
        <b>Datum:</b> {sheet.today}
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '1.5rem', marginBottom: '1.5rem' }}>
        <div>
          <div style={{ ...pt(9), fontWeight: 700, color: sheet.secondary }}>Factureren aan:</div>
          <CustomerLines withVat={false} />
        </div>
        <div style={{ textAlign: 'right' }}>
          <div style={{ ...pt(9), fontWeight: 700, color: sheet.secondary }}>Van:</div>
          {sheet.name && <div style={{ ...pt(9), fontWeight: 500 }}>{sheet.name}</div>}
          <Lines style={pt(8)} lines={[c.address, shown(c.email) ? c.email : null]} />
        </div>
      </div>
      <table style={{ width: '100%', tableLayout: 'fixed', borderCollapse: 'collapse', marginBottom: '1.5rem', ...pt(9) }}>
        <colgroup>
          <col style={{ width: '38%' }} />
          <col style={{ width: '18%' }} />
          <col style={{ width: '22%' }} />
          <col style={{ width: '22%' }} />
        </colgroup>
        <thead>
          <tr style={{ background: 'rgb(240, 240, 240)' }}>
            <th style={{ ...head, textAlign: 'left' }}>Omschrijving</th>
            <th style={head}>Aantal</th>
            <th style={head}>Prijs</th>
            <th style={head}>Bedrag</th>
          </tr>
        </thead>
        <tbody>
          {sampleInvoice.items.map((item) => (
            <tr key={item.desc} style={row}>
              <td
                title={item.desc}
                style={{ ...cellStyle, textAlign: 'left', overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
              >
                {item.desc}
              </td>
              <td style={cellStyle}>{item.qty}</td>
              <td style={{ ...cellStyle, ...nowrap }}>{sheet.money(item.price)}</td>
              <td style={{ ...cellStyle, fontWeight: 500, ...nowrap }}>{sheet.money(item.total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <PlainTotals
        sheet={sheet}
        labels={['Subtotaal (excl. BTW)', 'Totaal (incl. BTW)']}
        rule="60"
        style={{ width: '14rem', marginBottom: '1.5rem' }}
      />
      <div style={pt(9)}>
        <b>Betaalmethode:</b> Bankoverschrijving{shown(c.iban) ? ` – ${c.iban}` : ''}
      </div>
      <div style={{ ...pt(9), marginBottom: '1.5rem' }}>
        <b>Opmerking:</b> Hartelijk dank voor uw opdracht!
      </div>
      <div style={foot}>
        <div style={{ ...pt(8), textAlign: 'center', color: sheet.secondary, opacity: 0.6 }}>{sheet.closing}</div>
        <div style={{ ...pt(8), textAlign: 'center', color: sheet.secondary, opacity: 0.4, marginTop: '0.75rem' }}>
          {sheet.credit}
        </div>
        <div style={{ margin: `1rem ${BLEED} 0` }}>
          <div style={{ height: '1.75rem', background: sheet.primary }} />
          <div style={{ height: '1.25rem', background: sheet.accent }} />
        </div>
      </div>
    </>
  );
}

function Footer({ sheet }: { sheet: Sheet }) {
  const c = sheet.company;
  const dot = '\u00a0\u00a0·\u00a0\u00a0';
  const items = [
    sheet.name || null,
    shown(c.address) ? c.address : null,
    shown(c.phone) ? `Tel: ${c.phone}` : null,
    shown(c.email) ? c.email : null,
    shown(c.kvk_number) ? `KvK: ${c.kvk_number}` : null,
    shown(c.vat_number) ? `BTW: ${c.vat_number}` : null,
    shown(c.iban) ? `IBAN: ${c.iban}` : null,
  ].filter((i): i is string => i !== null);
  const grid: CSSProperties = { display: 'grid', gridTemplateColumns: 'auto auto', columnGap: '0.75rem', rowGap: '0.25rem', ...pt(9) };
  return (
    <>
      <div style={{ display: 'flex', alignItems: 'center', gap: '20px' }}>
        <div style={{ flexGrow: 1 }}>
          <Logo sheet={sheet} maxWidth="240px" place={sheet.alignment} style={{ marginBottom: '0.5rem' }} />
          {sheet.name && <div style={{ ...pt(18), fontWeight: 700, color: sheet.secondary }}>{sheet.name}</div>}
        </div>
        <div style={{ textAlign: 'right' }}>
          <div style={{ ...pt(22), fontWeight: 700, color: sheet.primary, lineHeight: 1.1 }}>FACTUUR</div>
          <div style={{ ...pt(11), fontWeight: 600, color: sheet.accent, marginTop: '0.25rem' }}>{number}</div>
        </div>
      </div>
      <div style={{ margin: '0.75rem 0', borderTop: rule('2px', sheet.primary) }} />
      <div style={{ display: 'flex', justifyContent: 'space-between', gap: '1.5rem', marginBottom: '1.5rem' }}>
        <div>
          <div
            style={{
              ...pt(8),
              fontWeight: 700,
              color: sheet.secondary,
              opacity: 0.6,
              letterSpacing: '0.05em',
              marginBottom: '0.5rem',
            }}
          >
            FACTUREREN AAN
          </div>
          <CustomerLines />
        </div>
        <div style={grid}>
          <span style={{ opacity: 0.6 }}>Factuurdatum:</span>
          <b style={{ textAlign: 'right' }}>{sheet.today}</b>
          <span style={{ opacity: 0.6 }}>Vervaldatum:</span>
          <b style={{ textAlign: 'right' }}>{sheet.dueDate}</b>
          <span style={{ opacity: 0.6 }}>Betalingstermijn:</span>
          <span style={{ textAlign: 'right' }}>{sheet.term}</span>
        </div>
      </div>
      <LinesTable sheet={sheet} variant="modern" style={{ flexGrow: 1 }} />
      <Totals sheet={sheet} variant="modern" style={{ marginTop: '1.5rem', marginBottom: '1.5rem' }} />
      <div style={{ marginBottom: '0.5rem' }}>
        <div style={{ ...pt(10), fontWeight: 700, color: sheet.primary, marginBottom: '0.25rem' }}>Betaalinformatie</div>
        <div style={pt(9)}>
          {shown(c.iban) && (
            <div>
              IBAN: <span style={{ fontWeight: 500 }}>{c.iban}</span>
              {shown(c.bic) && (
                <>
                  {' · BIC: '}
                  <span style={{ fontWeight: 500 }}>{c.bic}</span>
                </>
              )}
            </div>
          )}
          <div>
            Kenmerk: <span style={{ fontWeight: 500, color: sheet.accent }}>{number}</span>
          </div>
          <div>
            Gelieve te betalen voor <span style={{ fontWeight: 500 }}>{sheet.dueDate}</span>
          </div>
        </div>
      </div>
      <div
        style={{
          ...foot,
          textAlign: 'center',
          borderTop: rule('0.5px', withAlpha(sheet.colors.secondary, '40')),
          paddingTop: '0.75rem',
          color: sheet.secondary,
        }}
      >
        <div style={{ fontSize: '7.5pt', opacity: 0.85 }}>{items.join(dot)}</div>
        <div style={{ ...pt(7), opacity: 0.5, marginTop: '0.25rem' }}>
          {sheet.closing} · {sheet.credit}
        </div>
      </div>
    </>
  );
}

export const designs: Record<TemplateId, ComponentType<{ sheet: Sheet }>> = {
  modern: Modern,
  classic: Classic,
  bold: Bold,
  studio: Studio,
  minimal: Minimal,
  footer: Footer,
};
