import { ShieldCheck } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Card } from '../../components/Card';
import { SITE_ORIGIN } from '../../lib/appInfo';
import { getTelemetryOptOut, setTelemetryOptOut } from '../../lib/telemetry';

/**
 * The telemetry switch. `optOut` is null while the choice is unknown: before
 * the answer arrives and when reading it failed; the switch then shows neither
 * state and cannot be used, so it never claims a choice it does not know.
 */
export function PrivacySettings() {
  const [optOut, setOptOut] = useState<boolean | null>(null);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let live = true;
    getTelemetryOptOut()
      .then((value) => live && setOptOut(value))
      .catch(() => {})
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, []);

  const toggle = async () => {
    if (optOut === null || loading || saving) return;
    const previous = optOut;
    const next = !previous;
    setOptOut(next);
    setSaving(true);
    try {
      await setTelemetryOptOut(next);
    } catch (e) {
      console.error('Failed to update telemetry setting:', e);
      setOptOut(previous);
    } finally {
      setSaving(false);
    }
  };

  const known = optOut !== null;
  const on = optOut === false;
  const disabled = !known || loading || saving;
  const pill = on ? 'bg-accent-primary' : 'bg-border';
  const knob = !known ? 'translate-x-[0.625rem]' : on ? 'translate-x-5' : 'translate-x-0';

  return (
    <Card>
      <div className="mb-6 flex items-center gap-4 border-b border-border pb-6">
        <div className="flex h-16 w-16 items-center justify-center rounded-xl bg-gradient-to-br from-accent-primary to-accent-secondary text-white">
          <ShieldCheck size={32} />
        </div>
        <div>
          <h2 className="text-xl font-semibold text-text-primary">Privacy</h2>
          <p className="text-sm text-text-secondary">Gebruiksgegevens</p>
        </div>
      </div>
      <div className="flex items-start justify-between gap-6">
        <div>
          <p className="font-medium text-text-primary">Help Ledgrin verbeteren</p>
          <p className="mt-1 max-w-[36rem] text-sm text-text-secondary">
            We ontvangen anoniem welke schermen en functies gebruikt worden, hoe vaak de app wordt geopend en of er
            iets crasht — nooit de inhoud van je facturen, offertes, klanten of BTW-gegevens. Je kunt dit op elk
            moment uitzetten. Zie ons{' '}
            <a
              href={`${SITE_ORIGIN}/privacybeleid`}
              target="_blank"
              rel="noreferrer"
              className="text-accent-primary underline"
            >
              privacybeleid
            </a>{' '}
            voor details.
          </p>
        </div>
        <button
          type="button"
          role="switch"
          aria-checked={known ? on : 'mixed'}
          aria-label="Help Ledgrin verbeteren"
          data-testid="telemetry-switch"
          disabled={disabled}
          onClick={() => void toggle()}
          className={`relative h-7 w-12 shrink-0 rounded-full transition-colors ${pill} ${disabled ? 'opacity-50' : ''}`}
        >
          <span
            className={`absolute top-0.5 left-0.5 h-6 w-6 rounded-full bg-white shadow transition-transform ${knob}`}
          />
        </button>
      </div>
    </Card>
  );
}
