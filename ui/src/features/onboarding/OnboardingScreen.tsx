import { Building2, ChevronRight, FolderOpen, RefreshCw } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { delay, reloadPage } from '../../lib/appInfo';
import { initializeOnboarding, linkExistingDatabase, reinitializeDatabase } from '../../lib/commands';
import { openFileDialog } from '../../lib/services';
import type { OnboardingCompany } from '../../lib/types';

type Mode = 'new' | 'existing';

const emptyCompany: OnboardingCompany = {
  name: '',
  kvk_number: '',
  vat_number: '',
  iban: '',
  address: '',
  email: '',
  phone: '',
};

const Mono = ({ children }: { children: ReactNode }) => <code className="font-mono">{children}</code>;

function StepIndicator({ count, current }: { count: number; current: number }) {
  return (
    <div className="mb-8 flex items-center justify-center" data-testid="onboarding-steps">
      {Array.from({ length: count }, (_, i) => {
        const step = i + 1;
        const reached = step <= current;
        return (
          <div key={step} className="flex items-center">
            {i > 0 && <div className={`h-1 w-12 ${step <= current ? 'bg-accent-primary' : 'bg-border'}`} />}
            <div
              className={`flex h-9 w-9 items-center justify-center rounded-full text-sm font-semibold ${
                reached ? 'bg-accent-primary text-white' : 'bg-border text-text-secondary'
              }`}
            >
              {step}
            </div>
          </div>
        );
      })}
    </div>
  );
}

interface FieldProps {
  label: string;
  field: keyof OnboardingCompany;
  type: 'text' | 'email' | 'tel';
  placeholder: string;
  company: OnboardingCompany;
  onChange: (field: keyof OnboardingCompany, value: string) => void;
  required?: boolean;
}

function Field({ label, field, type, placeholder, company, onChange, required }: FieldProps) {
  const id = `onboarding-${field}`;
  return (
    <div>
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-text-primary">
        {label}
      </label>
      <input
        id={id}
        data-testid={id}
        type={type}
        required={required}
        placeholder={placeholder}
        value={company[field]}
        onChange={(e) => onChange(field, e.target.value)}
        className="w-full px-3 py-2"
      />
    </div>
  );
}

function FolderPanel(props: {
  title: string;
  description: string;
  folder: string;
  missing: ReactNode;
  onPick: () => void;
}) {
  return (
    <div className="rounded-lg border border-border p-5">
      <div className="mb-4 flex items-start gap-3">
        <FolderOpen className="mt-0.5 shrink-0 text-accent-primary" size={22} />
        <div>
          <p className="font-medium text-text-primary">{props.title}</p>
          <p className="text-sm text-text-secondary">{props.description}</p>
        </div>
      </div>
      {props.folder ? (
        <div className="mb-4 rounded-lg bg-bg p-3">
          <p className="text-xs text-text-secondary">Geselecteerde locatie:</p>
          <p className="font-mono text-sm break-all text-text-primary" data-testid="onboarding-folder">
            {props.folder}
          </p>
        </div>
      ) : (
        <div className="mb-4 rounded-lg border border-warning/30 bg-warning/10 p-3 text-sm text-text-primary">
          {props.missing}
        </div>
      )}
      <button type="button" className="btn-secondary" onClick={props.onPick} data-testid="onboarding-select-folder">
        <FolderOpen size={16} />
        {props.folder ? 'Andere map kiezen' : 'Map selecteren'}
      </button>
    </div>
  );
}

interface OnboardingScreenProps {
  presetFolder?: string;
  /** Why the stored administration can't be opened; shown above the choices with a way to try again. */
  problem?: string | null;
  /** Runs the start of the page again: the stored administration opens once it can. */
  onRetry?: () => Promise<void>;
}

/** The stored administration is out of reach: which folder and why, and a way to try again. */
function StartProblem({ problem, onRetry }: { problem: string; onRetry?: () => Promise<void> }) {
  const [retrying, setRetrying] = useState(false);
  const retry = async () => {
    if (!onRetry || retrying) return;
    setRetrying(true);
    try {
      await onRetry();
    } finally {
      setRetrying(false);
    }
  };
  return (
    <div className="mb-6 space-y-3" data-testid="onboarding-problem">
      <AlertBanner variant="warning">{problem}</AlertBanner>
      <p className="text-sm text-text-secondary">
        Probeer het opnieuw zodra de map weer bereikbaar is. Je instellingen blijven zoals ze zijn, tenzij je hieronder een andere
        administratie kiest.
      </p>
      <button type="button" className="btn-primary" disabled={retrying} onClick={() => void retry()}>
        <RefreshCw size={16} className={retrying ? 'animate-spin' : ''} />
        {retrying ? 'Bezig...' : 'Opnieuw proberen'}
      </button>
    </div>
  );
}

export function OnboardingScreen({ presetFolder, problem, onRetry }: OnboardingScreenProps) {
  const hasPreset = presetFolder !== undefined;
  const [mode, setMode] = useState<Mode>('new');
  const [step, setStep] = useState(hasPreset ? 2 : 1);
  const [company, setCompany] = useState<OnboardingCompany>(emptyCompany);
  const [folder, setFolder] = useState(presetFolder ?? '');
  const [busy, setBusy] = useState(false);

  const setField = (field: keyof OnboardingCompany, value: string) => setCompany((c) => ({ ...c, [field]: value }));

  const pickFolder = async () => {
    try {
      const chosen = await openFileDialog({ directory: true, multiple: false });
      if (chosen) setFolder(chosen);
    } catch (e) {
      console.error('Failed to select folder:', e);
    }
  };

  const finishNew = async () => {
    if (!folder || !company.name) {
      window.alert('Vul alle vereiste velden in');
      return;
    }
    setBusy(true);
    try {
      await initializeOnboarding(folder, company);
      await reinitializeDatabase();
      await delay(200);
      reloadPage();
    } catch (e) {
      console.error('Failed to initialize:', e);
      window.alert(`Fout bij initialisatie: ${String(e)}`);
      setBusy(false);
    }
  };

  const openExisting = async () => {
    if (!folder) {
      window.alert('Selecteer de map waar je bestaande database staat');
      return;
    }
    setBusy(true);
    try {
      await linkExistingDatabase(folder);
      await reinitializeDatabase();
      reloadPage();
    } catch (e) {
      console.error('Failed to use existing database:', e);
      window.alert(`Fout bij openen van database: ${String(e)}`);
      setBusy(false);
    }
  };

  const fieldProps = { company, onChange: setField };
  const stepCount = mode === 'new' ? 3 : 2;

  return (
    <div className="flex min-h-screen items-center justify-center bg-gradient-to-br from-accent-primary/15 via-bg to-accent-secondary/10 p-6">
      <div className="card w-full max-w-[42rem] p-8" data-testid="onboarding">
        <StepIndicator count={stepCount} current={step} />

        {step === 1 && (
          <div>
            <h1 className="mb-2 text-2xl font-semibold text-text-primary">
              {problem ? 'Je administratie kan niet worden geopend' : 'Welkom bij Ledgrin'}
            </h1>
            {problem && <StartProblem problem={problem} onRetry={onRetry} />}
            <p className="mb-6 text-text-secondary">
              Wil je een nieuwe administratie starten, of een bestaande database openen?
            </p>
            <div className="mb-6 grid gap-4 sm:grid-cols-2">
              <ModeCard
                testId="onboarding-mode-new"
                selected={mode === 'new'}
                onSelect={() => setMode('new')}
                icon={<Building2 size={24} />}
                title="Nieuwe administratie"
              >
                Maak een nieuwe database aan en vul je bedrijfsgegevens in.
              </ModeCard>
              <ModeCard
                testId="onboarding-mode-existing"
                selected={mode === 'existing'}
                onSelect={() => setMode('existing')}
                icon={<FolderOpen size={24} />}
                title="Bestaande database openen"
              >
                Kies de map waar je bestaande <Mono>ledgrin.db</Mono> staat.
              </ModeCard>
            </div>
            <div className="flex justify-end">
              <button
                type="button"
                className="btn-primary"
                onClick={() => {
                  setFolder('');
                  setBusy(false);
                  setStep(2);
                }}
              >
                Doorgaan
                <ChevronRight size={16} />
              </button>
            </div>
          </div>
        )}

        {step === 2 && mode === 'existing' && (
          <div>
            <h1 className="mb-2 text-2xl font-semibold text-text-primary">Bestaande database openen</h1>
            <p className="mb-6 text-text-secondary">
              Kies de map waarin je <Mono>ledgrin.db</Mono> staat.
            </p>
            <FolderPanel
              title="Database map"
              description="Selecteer de map waar je bestaande administratie is opgeslagen."
              folder={folder}
              missing={
                <>
                  Selecteer de map waar je <Mono>ledgrin.db</Mono> staat.
                </>
              }
              onPick={() => void pickFolder()}
            />
            <div className="mt-6 flex justify-between">
              <button type="button" className="btn-secondary" onClick={() => setStep(1)}>
                Terug
              </button>
              <button type="button" className="btn-primary" disabled={!folder || busy} onClick={() => void openExisting()}>
                {busy ? 'Bezig...' : 'Openen'}
              </button>
            </div>
          </div>
        )}

        {step === 2 && mode === 'new' && (
          <div>
            <h1 className="mb-2 text-2xl font-semibold text-text-primary">Bedrijfsgegevens</h1>
            <p className="mb-6 text-text-secondary">Deze gegevens worden gebruikt op facturen en documenten</p>
            <div className="space-y-4">
              <Field label="Bedrijfsnaam *" field="name" type="text" placeholder="Bijv. Jan Jansen Vrylo" required {...fieldProps} />
              <div className="grid gap-4 sm:grid-cols-2">
                <Field label="KvK-nummer" field="kvk_number" type="text" placeholder="12345678" {...fieldProps} />
                <Field label="BTW-nummer" field="vat_number" type="text" placeholder="NL123456789B01" {...fieldProps} />
              </div>
              <Field label="Adres" field="address" type="text" placeholder="Straat 123, 1234 AB Stad" {...fieldProps} />
              <div className="grid gap-4 sm:grid-cols-2">
                <Field label="E-mail" field="email" type="email" placeholder="info@voorbeeld.nl" {...fieldProps} />
                <Field label="Telefoon" field="phone" type="tel" placeholder="06-12345678" {...fieldProps} />
              </div>
              <Field label="IBAN" field="iban" type="text" placeholder="NL00 BANK 0123 4567 89" {...fieldProps} />
            </div>
            <div className="mt-6 flex justify-between">
              {hasPreset ? (
                <span />
              ) : (
                <button type="button" className="btn-secondary" onClick={() => setStep(1)}>
                  Terug
                </button>
              )}
              {hasPreset ? (
                <button type="button" className="btn-primary" disabled={!company.name || busy} onClick={() => void finishNew()}>
                  {busy ? 'Bezig met instellen...' : 'Voltooien'}
                </button>
              ) : (
                <button type="button" className="btn-primary" disabled={!company.name} onClick={() => setStep(3)}>
                  Volgende
                  <ChevronRight size={16} />
                </button>
              )}
            </div>
          </div>
        )}

        {step === 3 && (
          <div>
            <h1 className="mb-2 text-2xl font-semibold text-text-primary">Gegevenslocatie</h1>
            <p className="mb-6 text-text-secondary">Kies waar je database en bestanden worden opgeslagen</p>
            <FolderPanel
              title="Gegevensmap"
              description="Al je facturen, uitgaven en bestanden worden hier bewaard"
              folder={folder}
              missing="Selecteer een map waar je voldoende ruimte hebt (aanbevolen: ~/Documents/Ledgrin)"
              onPick={() => void pickFolder()}
            />
            <div className="mt-6 flex justify-between">
              <button type="button" className="btn-secondary" onClick={() => setStep(2)}>
                Terug
              </button>
              <button type="button" className="btn-primary" disabled={!folder || busy} onClick={() => void finishNew()}>
                {busy ? 'Bezig met instellen...' : 'Voltooien'}
              </button>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

function ModeCard(props: {
  testId: string;
  selected: boolean;
  onSelect: () => void;
  icon: ReactNode;
  title: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      data-testid={props.testId}
      aria-pressed={props.selected}
      onClick={props.onSelect}
      className={`rounded-xl border-2 p-5 text-left transition-colors ${
        props.selected ? 'border-accent-primary bg-accent-primary/5' : 'border-border hover:border-accent-primary/40'
      }`}
    >
      <div className={`mb-3 ${props.selected ? 'text-accent-primary' : 'text-text-secondary'}`}>{props.icon}</div>
      <p className="mb-1 font-semibold text-text-primary">{props.title}</p>
      <p className="text-sm text-text-secondary">{props.children}</p>
    </button>
  );
}
