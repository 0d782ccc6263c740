import { RefreshCw, TriangleAlert } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Card } from '../../components/Card';
import {
  getAvailableYears,
  getBusinesses,
  getCompany,
  getCreditNotes,
  getExpenseCategories,
  getExpenses,
  getInvoices,
} from '../../lib/commands';
import { formatCurrency } from '../../lib/format';
import type { PageProps } from '../../lib/navigation';
import { useShownAgain } from '../../lib/screenShown';
import type { Invoice } from '../../lib/types';
import { latestDocumentYear, readYearLines } from './vatData';
import { ContributionList, RubricBox, Toggle, type ListKey } from './VatRubrics';
import {
  computeVatReturn,
  KOR_THRESHOLD_CENTS,
  korLevel,
  korYearTurnover,
  vatPeriodBounds,
  type VatPeriodSelection,
  type VatReturnInput,
  type VatReturnResult,
} from './vatReturn';

const SHOWN_WARNINGS = 12;

const QUARTERS = ['Q1 (jan–mrt)', 'Q2 (apr–jun)', 'Q3 (jul–sep)', 'Q4 (okt–dec)'];
const MONTHS = [
  'Januari', 'Februari', 'Maart', 'April', 'Mei', 'Juni',
  'Juli', 'Augustus', 'September', 'Oktober', 'November', 'December',
];

const KOR_TEXTS = {
  danger:
    'Je bent dit jaar boven de KOR-drempel van €20.000 gekomen. Vanaf het moment van overschrijding vervalt de vrijstelling en moet je weer btw in rekening brengen — controleer je situatie bij de Belastingdienst.',
  warning:
    'Je nadert de KOR-drempel van €20.000 omzet dit jaar. Houd dit in de gaten — bij overschrijding vervalt de btw-vrijstelling.',
  normal: 'Omzet dit kalenderjaar (excl. btw) t.o.v. de KOR-drempel van €20.000.',
} as const;
const KOR_TEXT_COLOUR = { danger: 'text-danger', warning: 'text-warning', normal: 'text-text-secondary' } as const;
const KOR_BAR_COLOUR = { danger: 'bg-danger', warning: 'bg-warning', normal: 'bg-accent-primary' } as const;

function initialSelection(now = new Date()): Required<VatPeriodSelection> {
  return { year: now.getFullYear(), type: 'quarter', quarter: Math.floor(now.getMonth() / 3) + 1, month: now.getMonth() + 1 };
}

/** The loaded bookkeeping; the lines maps fill up year by year and are kept while the page is open. */
interface Loaded {
  input: VatReturnInput;
  /** The years whose lines are all read. */
  years: ReadonlySet<number>;
}

export function VatPage({ dispatch }: PageProps) {
  const [years, setYears] = useState<number[]>([]);
  const [selection, setSelection] = useState(initialSelection);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<Record<ListKey, boolean>>({
    r1_21: false, r1_9: false, r3_export: false, r3_eu: false, r5b: false, unclassified: false,
  });
  // Bumped by "Ververs": answers of an earlier load are dropped.
  const generation = useRef(0);
  const started = useRef(false);
  const yearChosen = useRef(false);
  // What `loaded` holds, for the reading of lines between renders.
  const data = useRef<Loaded | null>(null);
  const wantedYear = useRef<number | null>(null);
  // The generation whose lines are being read: one year at a time.
  const readingFor = useRef<number | null>(null);

  const fail = useCallback((e: unknown) => {
    console.error('Failed to load VAT data:', e);
    setError('Kon BTW-gegevens niet laden');
  }, []);

  const show = useCallback((next: Loaded | null) => {
    data.current = next;
    setLoaded(next);
  }, []);

  const loadYears = () =>
    getAvailableYears()
      .then((answer) => setYears([...answer].sort((a, b) => b - a)))
      .catch((e) => console.error('Failed to load years:', e));

  const loadBase = useCallback(async () => {
    const gen = generation.current;
    try {
      const [company, businesses, invoices, credit_notes, expenses] = await Promise.all([
        getCompany(),
        getBusinesses(),
        getInvoices(),
        getCreditNotes(),
        getExpenses(),
      ]);
      const expense_categories = await getExpenseCategories(company.id, true);
      if (gen !== generation.current) return;
      // The page opens on the latest year with documents of the return; a
      // reload keeps the user's choice.
      const latest = latestDocumentYear({ invoices, credit_notes, expenses });
      if (!yearChosen.current && latest !== null) setSelection((s) => ({ ...s, year: latest }));
      yearChosen.current = true;
      show({
        input: {
          company,
          businesses,
          invoices,
          credit_notes,
          expenses,
          expense_categories,
          invoice_lines_by_invoice_id: {},
          credit_note_lines_by_credit_note_id: {},
          expense_lines_by_expense_id: {},
        },
        years: new Set(),
      });
    } catch (e) {
      if (gen === generation.current) fail(e);
    }
  }, [fail, show]);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    loadYears();
    void loadBase();
  }, [loadBase]);

  // Reads the lines of the chosen year, and then of the year chosen
  // meanwhile, until the chosen year is all read. A year left before it was
  // all read stops asking, so the page ends on the last year chosen.
  const readLines = useCallback(async () => {
    const gen = generation.current;
    if (readingFor.current === gen) return;
    readingFor.current = gen;
    try {
      for (let current = data.current; current && gen === generation.current; current = data.current) {
        const year = wantedYear.current;
        if (year === null || current.years.has(year)) break;
        const read = await readYearLines(current.input, year, () => gen === generation.current && wantedYear.current === year);
        if (gen !== generation.current) break;
        show({ input: read.input, years: read.complete ? new Set([...current.years, year]) : current.years });
      }
    } catch (e) {
      if (gen === generation.current) fail(e);
    } finally {
      if (readingFor.current === gen) readingFor.current = null;
    }
  }, [fail, show]);

  const year = selection.year;
  useEffect(() => {
    wantedYear.current = year;
    if (loaded && !error) void readLines();
  }, [loaded, year, error, readLines]);

  const refresh = () => {
    generation.current += 1;
    show(null);
    void loadBase();
  };

  // A screen over the page may have stored documents of the return: they are
  // read again when the page shows again, the chosen period kept.
  useShownAgain(() => {
    setError(null);
    loadYears();
    refresh();
  });

  const yearReady = loaded?.years.has(year) ?? false;
  const result = useMemo(() => (loaded && yearReady ? computeVatReturn(loaded.input, selection) : null), [loaded, yearReady, selection]);
  const invoicesById = useMemo(() => new Map((loaded?.input.invoices ?? []).map((i) => [i.id, i])), [loaded]);

  if (error) return <p className="text-danger">{error}</p>;
  // Only the first year of a load stands in for the whole page; a year
  // chosen later loads under the choices, which keep the keyboard.
  if (!loaded || loaded.years.size === 0) return <p className="text-text-secondary">Laden...</p>;

  const openInvoice = (invoice: Invoice) => dispatch({ type: 'open', screen: 'invoice_editor', record: invoice });
  const toggle = (key: ListKey) => setOpen((o) => ({ ...o, [key]: !o[key] }));

  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold text-text-primary">BTW Voorbereiding</h1>
          <p className="mt-1 text-sm text-text-secondary">
            Deterministisch overzicht volgens rubrieken • Periode: <strong>{vatPeriodBounds(selection).label}</strong>
          </p>
        </div>
        <button type="button" className="btn-secondary inline-flex items-center gap-2" onClick={refresh}>
          <RefreshCw size={16} />
          Ververs
        </button>
      </div>

      <Card>
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          <Select id="vat-year" label="Jaar" value={selection.year} onChange={(v) => setSelection((s) => ({ ...s, year: v }))}
            options={(years.length > 0 ? years : [selection.year]).map((y) => [y, String(y)])} />
          <div>
            <label htmlFor="vat-type" className="mb-1 block text-sm font-medium text-text-secondary">Periode</label>
            <select id="vat-type" className="w-full px-3" value={selection.type}
              onChange={(e) => setSelection((s) => ({ ...s, type: e.target.value as 'quarter' | 'month' }))}>
              <option value="quarter">Kwartaal</option>
              <option value="month">Maand</option>
            </select>
          </div>
          {selection.type === 'quarter' ? (
            <Select id="vat-quarter" label="Kwartaal" value={selection.quarter} onChange={(v) => setSelection((s) => ({ ...s, quarter: v }))}
              options={QUARTERS.map((q, i) => [i + 1, q])} />
          ) : (
            <Select id="vat-month" label="Maand" value={selection.month} onChange={(v) => setSelection((s) => ({ ...s, month: v }))}
              options={MONTHS.map((m, i) => [i + 1, m])} />
          )}
        </div>
      </Card>

      {result ? (
        <Figures result={result} input={loaded.input} year={selection.year} open={open} toggle={toggle} invoicesById={invoicesById}
          openInvoice={openInvoice} />
      ) : (
        <p className="text-text-secondary">Laden...</p>
      )}
    </div>
  );
}

/** The return of the chosen period, below the choices. */
function Figures({ result, input, year, open, toggle, invoicesById, openInvoice }: {
  result: VatReturnResult;
  input: VatReturnInput;
  year: number;
  open: Record<ListKey, boolean>;
  toggle: (key: ListKey) => void;
  invoicesById: ReadonlyMap<string, Invoice>;
  openInvoice: (invoice: Invoice) => void;
}) {
  return (
    <>
      {result.kor_enabled && <KorCard year={year} turnover={korYearTurnover(input, year)} />}

      {result.warnings.length > 0 && (
        <Card>
          <h2 className="flex items-center gap-2 font-semibold text-warning">
            <TriangleAlert size={18} />
            {`Waarschuwingen (${result.warnings.length})`}
          </h2>
          <ul className="mt-3 space-y-1 text-sm text-text-primary">
            {result.warnings.slice(0, SHOWN_WARNINGS).map((w, i) => (
              <li key={i}>
                - <code className="font-mono text-xs">{w.code}</code> {w.message}
              </li>
            ))}
            {result.warnings.length > SHOWN_WARNINGS && <li>… en nog {result.warnings.length - SHOWN_WARNINGS} meer</li>}
          </ul>
        </Card>
      )}

      <Section title="Rubriek 1 — Binnenlandse omzet">
        {([['r1_21', '1a — 21%', result.rubric1_domestic.rate21], ['r1_9', '1b — 9%', result.rubric1_domestic.rate9]] as const).map(
          ([key, title, bucket]) => (
            <RubricBox key={key} title={title} turnover={bucket.turnover_cents} vat={bucket.vat_cents} open={open[key]} onToggle={() => toggle(key)}>
              <ContributionList kind="rubric1" contributions={bucket.contributions} invoicesById={invoicesById} onOpenInvoice={openInvoice} />
            </RubricBox>
          ),
        )}
      </Section>

      <Section title="Rubriek 3 — EU / Niet-EU">
        {(
          [
            ['r3_export', '3a — Niet-EU export omzet', result.rubric3.non_eu_exports_turnover_cents, result.rubric3.non_eu_exports_contributions],
            ['r3_eu', '3b — EU B2B (ICP, verlegd) omzet', result.rubric3.eu_services_reverse_charge_turnover_cents, result.rubric3.eu_services_contributions],
          ] as const
        ).map(([key, title, turnover, contributions]) => (
          <RubricBox key={key} title={title} turnover={turnover} vat={0} open={open[key]} onToggle={() => toggle(key)}>
            <ContributionList kind="rubric3" contributions={contributions} invoicesById={invoicesById} onOpenInvoice={openInvoice} />
          </RubricBox>
        ))}
      </Section>

      <Card>
        <h2 className="font-semibold text-text-primary">Rubriek 5b — Voorbelasting (aftrekbaar)</h2>
        <p className="mt-3 text-sm text-text-secondary">Totaal aftrekbare BTW</p>
        <p className="text-2xl font-semibold text-text-primary">{formatCurrency(result.rubric4_input_vat_deductible_cents)}</p>
        {result.rubric4_non_deductible_cents > 0 && (
          <p className="mt-1 text-sm text-text-muted">
            Niet-aftrekbare BTW (ter informatie) {formatCurrency(result.rubric4_non_deductible_cents)}
          </p>
        )}
        <Toggle open={open.r5b} onToggle={() => toggle('r5b')} shown="Verberg details" hidden="Toon details" />
        {open.r5b && (
          <div className="mt-3 space-y-3">
            {result.rubric4_contributions.length === 0 ? (
              <p className="text-sm text-text-muted">Geen aftrekbare BTW in deze periode.</p>
            ) : (
              <ContributionList kind="rubric5b" contributions={result.rubric4_contributions} invoicesById={invoicesById} onOpenInvoice={openInvoice} />
            )}
            {result.rubric4_non_deductible_cents > 0 && (
              <div className="opacity-60">
                <h3 className="mb-2 text-sm font-semibold text-text-secondary">Niet-aftrekbaar</h3>
                <ContributionList kind="rubric5b" contributions={result.rubric4_non_deductible_contributions} invoicesById={invoicesById}
                  onOpenInvoice={openInvoice} countRest={false} />
              </div>
            )}
          </div>
        )}
      </Card>

      <ResultSection payable={result.rubric5.payable_cents} output={result.rubric5.output_vat_cents} input={result.rubric5.input_vat_cents} />

      <Card>
        <h2 className="font-semibold text-text-primary">Ongeclassificeerd (geen aannames)</h2>
        {result.unclassified.vat_cents !== 0 && (
          <p className="mt-3 rounded-lg border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-text-primary">
            Let op: de BTW op ongeclassificeerde posten ({formatCurrency(result.unclassified.vat_cents)}) is <strong>niet</strong> meegeteld
            in Rubriek 5. Verwerk deze posten handmatig in uw aangifte.
          </p>
        )}
        <p className="mt-3 text-sm text-text-secondary">
          Omzet: {formatCurrency(result.unclassified.turnover_cents)} • BTW: {formatCurrency(result.unclassified.vat_cents)}
        </p>
        <Toggle open={open.unclassified} onToggle={() => toggle('unclassified')} shown="Verberg" hidden="Toon" />
        {open.unclassified && (
          <div className="mt-3">
            {result.unclassified.contributions.length === 0 ? (
              <p className="text-sm text-text-muted">Geen ongeclassificeerde posten.</p>
            ) : (
              <ContributionList kind="unclassified" contributions={result.unclassified.contributions} invoicesById={invoicesById} onOpenInvoice={openInvoice} />
            )}
          </div>
        )}
      </Card>
    </>
  );
}

function Select({ id, label, value, onChange, options }: {
  id: string;
  label: string;
  value: number;
  onChange: (value: number) => void;
  options: (readonly [number, string])[];
}) {
  return (
    <div>
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-text-secondary">{label}</label>
      <select id={id} className="w-full px-3" value={value} onChange={(e) => onChange(Number(e.target.value))}>
        {options.map(([v, text]) => (
          <option key={v} value={v}>{text}</option>
        ))}
      </select>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section>
      <h2 className="mb-3 font-semibold text-text-primary">{title}</h2>
      <div className="grid grid-cols-1 items-start gap-4 lg:grid-cols-2">{children}</div>
    </section>
  );
}

function KorCard({ year, turnover }: { year: number; turnover: number }) {
  const level = korLevel(turnover);
  const ratio = turnover / KOR_THRESHOLD_CENTS;
  return (
    <Card>
      <div className="flex items-center justify-between gap-4">
        <h2 className="font-semibold text-text-primary">KOR-omzetdrempel {year}</h2>
        <span className={`font-semibold ${KOR_TEXT_COLOUR[level]}`}>
          {formatCurrency(turnover)} / {formatCurrency(KOR_THRESHOLD_CENTS)}
        </span>
      </div>
      <div className="mt-3 h-2 overflow-hidden rounded-full bg-border">
        <div className={`h-full ${KOR_BAR_COLOUR[level]}`} style={{ width: `${Math.max(0, Math.min(100, ratio * 100))}%` }} />
      </div>
      <p className="mt-3 text-sm text-text-secondary">{KOR_TEXTS[level]}</p>
    </Card>
  );
}

function ResultSection({ payable, output, input }: { payable: number; output: number; input: number }) {
  const [text, tone] =
    payable > 0
      ? ['Te betalen aan Belastingdienst', 'border-danger/30 bg-danger/10 text-danger']
      : payable < 0
        ? ['Terug te vragen van Belastingdienst', 'border-success/30 bg-success/10 text-success']
        : ['Niets te betalen of terug te vragen', 'border-border text-text-primary'];
  return (
    <section>
      <h2 className="mb-3 font-semibold text-text-primary">Rubriek 5 — Resultaat</h2>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <div className="card p-4">
          <p className="text-sm text-text-secondary">Verschuldigde BTW (BTW over omzet)</p>
          <p className="mt-1 text-xl font-semibold text-text-primary">{formatCurrency(output)}</p>
        </div>
        <div className="card p-4">
          <p className="text-sm text-text-secondary">Voorbelasting</p>
          <p className="mt-1 text-xl font-semibold text-text-primary">{formatCurrency(input)}</p>
        </div>
        <div className={`rounded-xl border p-4 ${tone}`}>
          <p className="text-sm">{text}</p>
          <p className="mt-1 text-xl font-semibold">{formatCurrency(Math.abs(payable))}</p>
        </div>
      </div>
    </section>
  );
}
