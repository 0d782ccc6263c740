import { instantOf } from '../../lib/dates';
import { monthNames } from '../../lib/vocab';

/** The moment a document was sent, as its local calendar day: "5 maart 2025". */
export function sentDateText(timestamp: string): string {
  const t = instantOf(timestamp);
  if (Number.isNaN(t)) return timestamp;
  const moment = new Date(t);
  return `${moment.getDate()} ${monthNames[moment.getMonth()]} ${moment.getFullYear()}`;
}
