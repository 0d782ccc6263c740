import { Card } from './Card';

interface NotesCardProps {
  value: string;
  onChange: (value: string) => void;
  disabled: boolean;
  id?: string;
  label?: string;
  placeholder?: string;
  rows?: number;
}

/** The notes of a document; by default those printed for the customer. */
export function NotesCard({
  value,
  onChange,
  disabled,
  id = 'document-notes',
  label = 'Notities',
  placeholder = 'Extra informatie voor de klant...',
  rows = 6,
}: NotesCardProps) {
  return (
    <Card>
      <h2 className="mb-4 text-lg font-semibold text-text-primary">
        <label htmlFor={id}>{label}</label>
      </h2>
      <textarea
        id={id}
        rows={rows}
        className="w-full px-3 py-2"
        placeholder={placeholder}
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
    </Card>
  );
}
