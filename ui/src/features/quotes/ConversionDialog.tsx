import { useState } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { DateInput } from '../../components/DateInput';
import { ModalDialog } from '../../components/ModalDialog';
import { dateRefusal, following, todayIso } from '../../lib/dates';
import { onPress } from '../../lib/oneAtATime';
import { duePresets, type DuePreset } from './offerteEditor';

interface ConversionDialogProps {
  preset: DuePreset;
  dueDate: string;
  onPreset: (preset: DuePreset) => void;
  onDueDate: (date: string) => void;
  onCancel: () => void;
  onConfirm: () => void;
}

/**
 * Asks for the new invoice's due date before a quote becomes an invoice; a
 * date that cannot be stored is refused here. The new invoice is dated today,
 * so its due date follows today.
 */
export function ConversionDialog({ preset, dueDate, onPreset, onDueDate, onCancel, onConfirm }: ConversionDialogProps) {
  const [refusal, setRefusal] = useState<string | null>(null);
  const today = todayIso();
  const confirm = () => {
    const problem = dateRefusal(dueDate, 'Vervaldatum', following(today));
    setRefusal(problem);
    if (!problem) onConfirm();
  };
  return (
    <ModalDialog title="Omzetten naar factuur" onClose={onCancel}>
      <p className="text-sm text-text-secondary">
        Stel de vervaldatum in voor de nieuwe factuur. Na het omzetten kan dit niet ongedaan worden gemaakt.
      </p>
      <label htmlFor="conversion-due-date" className="mt-5 mb-1 block text-sm font-medium text-text-primary">
        Vervaldatum
      </label>
      <div className="flex flex-wrap gap-3">
        <select
          aria-label="Termijn"
          value={preset}
          onChange={(e) => {
            setRefusal(null);
            onPreset(e.target.value as DuePreset);
          }}
          className="px-3 py-2"
        >
          {duePresets.map((p) => (
            <option key={p.value} value={p.value}>
              {p.label}
            </option>
          ))}
        </select>
        <DateInput
          id="conversion-due-date"
          value={dueDate}
          follows={today}
          disabled={preset !== 'custom'}
          onChange={(date) => {
            setRefusal(null);
            onDueDate(date);
          }}
          className="w-48"
        />
      </div>
      {refusal && (
        <div className="mt-4">
          <AlertBanner variant="error">{refusal}</AlertBanner>
        </div>
      )}
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" className="btn-secondary" onClick={onPress(onCancel)}>
          Annuleren
        </button>
        <button type="button" className="btn-primary" disabled={dueDate === ''} onClick={onPress(confirm)}>
          Omzetten naar factuur
        </button>
      </div>
    </ModalDialog>
  );
}
