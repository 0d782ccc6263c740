import { instantOf } from '../../lib/dates';

const MONTHS = [
  'januari', 'februari', 'maart', 'april', 'mei', 'juni',
  'juli', 'augustus', 'september', 'oktober', 'november', 'december',
];

/** The moment a document was sent, as its local calendar day: "5 maart 2025". */
export function sentDateText(timestamp: string): string {
  const t = instantOf(timestamp);
  if (Number.isNaN(t)) return timestamp;
  const moment = new Date(t);
  return `${moment.getDate()} ${MONTHS[moment.getMonth()]} ${moment.getFullYear()}`;
}
