import { Building2, Palette, Receipt, RotateCcw, Save, ShieldCheck } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { SaveStatusText, useSaveStatus } from '../../components/SaveStatusText';
import { getCompany, getOfferteDefaults, updateOfferteDefaults } from '../../lib/commands';
import { afterCompanySaves, companySave, storeCompanyChanges } from '../../lib/companyRecord';
import { changedFields, fieldsTypedSince } from '../../lib/typedSince';
import { storageReason } from '../../lib/failureText';
import { DEFAULT_OFFERTE_INTRO, DEFAULT_OFFERTE_OUTRO } from '../../lib/offerteTexts';
import { useShownAgain } from '../../lib/screenShown';
import type { PageProps } from '../../lib/navigation';
import type { Company, LegalForm, OfferteDefaults } from '../../lib/types';
import { PrivacySettings } from './PrivacySettings';
import {
  applyCurrency,
  CURRENCY_SYMBOL_MAX,
  currencies,
  dateFormats,
  decimalSeparators,
  legalFormLabels,
  parsePaymentTerm,
  sampleLines,
  settingsProblem,
  thousandsSeparators,
  type SettingsTab,
} from './settingsRules';

const TABS: readonly { id: SettingsTab; label: string; icon: ReactNode }[] = [
  { id: 'company', label: 'Bedrijf', icon: <Building2 size={16} /> },
  { id: 'invoicing', label: 'Facturatie', icon: <Receipt size={16} /> },
  { id: 'formatting', label: 'Opmaak', icon: <Palette size={16} /> },
  { id: 'privacy', label: 'Privacy', icon: <ShieldCheck size={16} /> },
];

type TextField = {
  [K in keyof Company]: Company[K] extends string | null ? K : never;
}[keyof Company];

type FormatField = 'date_format' | 'decimal_separator' | 'thousands_separator';

const inputClass = 'w-full px-3 py-2 text-sm';

function CardHeading({ icon, title, subtitle }: { icon: ReactNode; title: string; subtitle?: string }) {
  return (
    <div className="mb-5 flex items-center gap-3">
      <div className="flex h-10 w-10 items-center justify-center rounded-lg bg-accent-primary/10 text-accent-primary">
        {icon}
      </div>
      <div>
        <h2 className="text-lg font-semibold text-text-primary">{title}</h2>
        {subtitle && <p className="text-sm text-text-secondary">{subtitle}</p>}
      </div>
    </div>
  );
}

function Field({ id, label, wide, children }: { id: string; label: string; wide?: boolean; children: ReactNode }) {
  return (
    <div className={wide ? 'md:col-span-2' : undefined}>
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-text-secondary">
        {label}
      </label>
      {children}
    </div>
  );
}

function QuoteText({
  id,
  label,
  rows,
  value,
  builtIn,
  onChange,
}: {
  id: string;
  label: string;
  rows: number;
  value: string;
  builtIn: string;
  onChange: (text: string) => void;
}) {
  return (
    <div>
      <div className="mb-1 flex items-center justify-between gap-2">
        <label htmlFor={id} className="text-sm font-medium text-text-secondary">
          {label}
        </label>
        <button
          type="button"
          title="Herstel de standaardtekst"
          disabled={value === builtIn}
          onClick={() => onChange(builtIn)}
          className="flex items-center gap-1 rounded px-2 py-1 text-xs text-accent-primary hover:bg-accent-primary/10 disabled:cursor-not-allowed disabled:opacity-40"
        >
          <RotateCcw size={12} /> Herstel standaardtekst
        </button>
      </div>
      <textarea
        id={id}
        rows={rows}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className={`${inputClass} resize-y`}
      />
    </div>
  );
}

/** The company profile, its formats and the default quote texts; one save stores them all. */
export function SettingsPage({ dispatch }: PageProps) {
  const [company, setCompany] = useState<Company | null>(null);
  const [intro, setIntro] = useState('');
  const [outro, setOutro] = useState('');
  // What was read or saved last, so a save writes only what the user changed.
  const [loaded, setLoaded] = useState<{ company: Company; intro: string; outro: string } | null>(null);
  const [termText, setTermText] = useState('');
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const { status, show: showStatus, clear: clearStatus } = useSaveStatus();
  const [problem, setProblem] = useState<string | null>(null);
  const [tab, setTab] = useState<SettingsTab>('company');

  const read = () => afterCompanySaves(() => Promise.all([getCompany(), getOfferteDefaults()]));
  const show = (record: Company, defaults: OfferteDefaults) => {
    const texts = { intro: defaults.intro_text ?? DEFAULT_OFFERTE_INTRO, outro: defaults.outro_text ?? DEFAULT_OFFERTE_OUTRO };
    setLoaded({ company: record, ...texts });
    setCompany(record);
    setTermText(String(record.default_payment_term));
    setIntro(texts.intro);
    setOutro(texts.outro);
  };

  useEffect(() => {
    let live = true;
    read()
      .then(([record, defaults]) => live && show(record, defaults))
      .catch((e: unknown) => console.error('Failed to load settings:', e))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, []);

  // Another screen may have stored the company meanwhile: a form left
  // untouched shows it as stored now; typed input stays, also input typed
  // while it is read.
  const untouched = useRef(true);
  untouched.current =
    !company ||
    !loaded ||
    (Object.keys(changedFields(loaded.company, company)).length === 0 && intro === loaded.intro && outro === loaded.outro);
  // The frame keeps the page beneath an editor it opens while input is held here.
  const held = !untouched.current;
  useEffect(() => {
    dispatch({ type: 'page_input', page: 'settings', held });
  }, [dispatch, held]);
  useEffect(() => () => dispatch({ type: 'page_input', page: 'settings', held: false }), [dispatch]);
  useShownAgain(() => {
    if (!untouched.current) return;
    read().then(
      ([record, defaults]) => untouched.current && show(record, defaults),
      (e: unknown) => console.error('Failed to load settings:', e),
    );
  });

  if (loading) return <p className="text-text-secondary">Laden...</p>;
  if (!company) return <p className="text-text-secondary">Geen bedrijf gevonden</p>;

  const edit = (change: Partial<Company>) => setCompany({ ...company, ...change });
  const textInput = (field: TextField, type = 'text', extra = '') => (
    <input
      id={`settings-${field}`}
      type={type}
      value={company[field] ?? ''}
      onChange={(e) => edit({ [field]: e.target.value })}
      className={`${inputClass} ${extra}`}
    />
  );
  const formatChoice = (field: FormatField, choices: readonly { value: string; label: string }[]) => (
    <select id={`settings-${field}`} value={company[field]} onChange={(e) => edit({ [field]: e.target.value })} className={inputClass}>
      {choices.map((c) => (
        <option key={c.value} value={c.value}>
          {c.label}
        </option>
      ))}
    </select>
  );

  const save = async () => {
    if (!loaded) return;
    const found = settingsProblem(company);
    if (found) {
      clearStatus();
      setProblem(found.message);
      setTab(found.tab);
      return;
    }
    setProblem(null);
    setSaving(true);
    clearStatus();
    const edited = company;
    try {
      // The company and its quote texts are one save, which the company's own joins.
      await companySave(async (within) => {
        const record = await storeCompanyChanges(loaded.company, edited, within);
        setLoaded((l) => l && { ...l, company: record });
        // Whatever was typed while the save ran stays on the page.
        setCompany((shown) => shown && fieldsTypedSince(record, edited, shown));
        await updateOfferteDefaults(intro, outro);
      });
      setLoaded((l) => l && { ...l, intro, outro });
      showStatus('success');
    } catch (e) {
      console.error('Failed to save:', e);
      showStatus('error', storageReason(e));
    } finally {
      setSaving(false);
    }
  };

  const sample = sampleLines(company);

  return (
    <div className="mx-auto max-w-5xl space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold text-text-primary">Instellingen</h1>
          <p className="text-sm text-text-secondary">Beheer bedrijfsgegevens en voorkeuren</p>
        </div>
        <div className="flex items-center gap-4">
          <SaveStatusText status={status} />
          <button type="button" className="btn-primary" disabled={saving} onClick={() => void save()}>
            <Save size={16} />
            {saving ? 'Opslaan...' : 'Opslaan'}
          </button>
        </div>
      </div>

      {problem && (
        <AlertBanner variant="error" onDismiss={() => setProblem(null)}>
          {problem}
        </AlertBanner>
      )}

      <div role="tablist" className="flex gap-1 border-b border-border">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            onClick={() => setTab(t.id)}
            className={`-mb-px flex items-center gap-2 border-b-2 px-4 py-2 text-sm font-medium ${
              tab === t.id
                ? 'border-accent-primary text-accent-primary'
                : 'border-transparent text-text-secondary hover:text-text-primary'
            }`}
          >
            {t.icon}
            {t.label}
          </button>
        ))}
      </div>

      {tab === 'company' && (
        <div role="tabpanel" className="space-y-6">
          <Card>
            <CardHeading icon={<Building2 size={20} />} title="Bedrijfsinformatie" subtitle="Algemene gegevens" />
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              <Field id="settings-name" label="Bedrijfsnaam *">
                {textInput('name')}
              </Field>
              <Field id="settings-trade_name" label="Handelsnaam">
                {textInput('trade_name')}
              </Field>
              <Field id="settings-legal_form" label="Rechtsvorm *">
                <select
                  id="settings-legal_form"
                  value={company.legal_form}
                  onChange={(e) => edit({ legal_form: e.target.value as LegalForm })}
                  className={inputClass}
                >
                  {legalFormLabels.map((f) => (
                    <option key={f.key} value={f.key}>
                      {f.label}
                    </option>
                  ))}
                </select>
              </Field>
              <Field id="settings-kvk_number" label="KvK-nummer">
                {textInput('kvk_number')}
              </Field>
              <Field id="settings-vat_number" label="BTW-nummer">
                {textInput('vat_number')}
              </Field>
              <Field id="settings-country" label="Land">
                <input
                  id="settings-country"
                  type="text"
                  placeholder="Nederland"
                  value={company.country}
                  onChange={(e) => edit({ country: e.target.value })}
                  className={inputClass}
                />
              </Field>
              <Field id="settings-address" label="Adres *" wide>
                {textInput('address')}
              </Field>
              <Field id="settings-email" label="E-mail">
                {textInput('email', 'email')}
              </Field>
              <Field id="settings-phone" label="Telefoon">
                {textInput('phone', 'tel')}
              </Field>
            </div>
          </Card>
          <Card>
            <CardHeading icon={<Receipt size={20} />} title="Bankgegevens" />
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              <Field id="settings-iban" label="IBAN">
                {textInput('iban', 'text', 'font-mono')}
              </Field>
              <Field id="settings-bic" label="BIC">
                {textInput('bic', 'text', 'font-mono')}
              </Field>
            </div>
          </Card>
        </div>
      )}

      {tab === 'invoicing' && (
        <div role="tabpanel" className="space-y-6">
          <Card>
            <CardHeading icon={<Receipt size={20} />} title="Factuurinstellingen" />
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              <Field id="settings-payment-term" label="Standaard betaaltermijn (dagen)">
                <input
                  id="settings-payment-term"
                  type="number"
                  min={0}
                  value={termText}
                  onChange={(e) => {
                    setTermText(e.target.value);
                    edit({ default_payment_term: parsePaymentTerm(e.target.value) });
                  }}
                  onBlur={() => setTermText(String(company.default_payment_term))}
                  className={inputClass}
                />
              </Field>
              <div className="flex items-center gap-3 self-end pb-2">
                <input
                  id="settings-kor"
                  type="checkbox"
                  checked={company.is_kor}
                  onChange={(e) => edit({ is_kor: e.target.checked })}
                  className="h-4 w-4 accent-accent-primary"
                />
                <label htmlFor="settings-kor">
                  <span className="block text-sm font-medium text-text-primary">KOR-regeling</span>
                  <span className="block text-xs text-text-secondary">Kleineondernemersregeling</span>
                </label>
              </div>
            </div>
          </Card>
          <Card>
            <CardHeading icon={<Receipt size={20} />} title="Offerte standaardteksten" />
            <p className="mb-4 text-sm text-text-secondary">
              De begeleidende tekst waarmee elke nieuwe offerte wordt voorgevuld. Je kunt deze per offerte nog
              aanpassen.
            </p>
            <div className="space-y-4">
              <QuoteText
                id="settings-intro"
                label="Inleiding"
                rows={4}
                value={intro}
                builtIn={DEFAULT_OFFERTE_INTRO}
                onChange={setIntro}
              />
              <QuoteText
                id="settings-outro"
                label="Afsluiting"
                rows={6}
                value={outro}
                builtIn={DEFAULT_OFFERTE_OUTRO}
                onChange={setOutro}
              />
            </div>
          </Card>
        </div>
      )}

      {tab === 'formatting' && (
        <div role="tabpanel">
          <Card>
            <CardHeading icon={<Palette size={20} />} title="Opmaak & Formaat" />
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              <Field id="settings-date_format" label="Datumformaat">
                {formatChoice('date_format', dateFormats)}
              </Field>
              <Field id="settings-currency" label="Valuta">
                <select
                  id="settings-currency"
                  value={company.currency}
                  onChange={(e) => setCompany(applyCurrency(company, e.target.value))}
                  className={inputClass}
                >
                  {currencies.map((c) => (
                    <option key={c.code} value={c.code}>
                      {c.label}
                    </option>
                  ))}
                </select>
              </Field>
              <Field id="settings-currency_symbol" label="Valutateken">
                <input
                  id="settings-currency_symbol"
                  type="text"
                  maxLength={CURRENCY_SYMBOL_MAX}
                  placeholder="€"
                  value={company.currency_symbol}
                  onChange={(e) => edit({ currency_symbol: e.target.value })}
                  className={inputClass}
                />
              </Field>
              <Field id="settings-decimal_separator" label="Decimaalscheidingsteken">
                {formatChoice('decimal_separator', decimalSeparators)}
              </Field>
              <Field id="settings-thousands_separator" label="Duizendtalscheidingsteken">
                {formatChoice('thousands_separator', thousandsSeparators)}
              </Field>
              <div className="rounded-lg border border-border bg-bg p-4 md:col-span-2">
                <p className="mb-1 text-sm font-medium text-text-secondary">Voorbeeld:</p>
                <p className="text-2xl font-semibold text-text-primary">{sample.amount}</p>
                <p className="text-sm text-text-secondary">{sample.date}</p>
              </div>
            </div>
          </Card>
        </div>
      )}

      {tab === 'privacy' && (
        <div role="tabpanel">
          <PrivacySettings />
        </div>
      )}
    </div>
  );
}
