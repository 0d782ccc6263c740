import { Card } from './Card';

interface CountTileProps {
  label: string;
  /** A number, or a mark when the count did not load. */
  count: number | string;
  /** The colour of the number. */
  tone?: string;
  testId?: string;
}

/** One of the status counts over a list page's table. */
export function CountTile({ label, count, tone = 'text-text-primary', testId }: CountTileProps) {
  return (
    <Card className="!p-4" data-testid={testId}>
      <p className="text-sm text-text-secondary">{label}</p>
      <p className={`mt-1 text-2xl font-semibold ${tone}`}>{count}</p>
    </Card>
  );
}
