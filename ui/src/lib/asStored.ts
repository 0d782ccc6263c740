// A record the page holds is what a command answered at one moment. A write
// the page sent after that may have changed it: an editor opened on it then
// would show what that write replaced, and its next save would store that
// again. So an editor takes the record a screen hands it only when no write
// that can change its kind of record went out after the answer it came from;
// else it reads the record anew. The command thread runs the page's calls one
// at a time in the order sent, so that read comes behind those writes and
// answers what they stored. Lists are read again after the saves anyway, so
// an opening seldom has to read, and a save of the company, the design or the
// settings never makes an invoice or a relation read again.

/** The commands that store no record: reads, exports, the mail hand-off, font and receipt files, telemetry. */
const STORES_NO_RECORD = /^(get_|check_|export_|open_|ensure_|telemetry_)|_attachment$/;

/** The kinds of record the editors open on. */
const KINDS = ['company', 'business', 'contact', 'invoice', 'credit_note', 'offerte', 'expense', 'category'] as const;
type Kind = (typeof KINDS)[number];

/** The kind of record in each command's answer: a list of them, or the one read or made. */
const ANSWERS: Readonly<Record<string, Kind>> = {
  get_company: 'company',
  get_businesses: 'business',
  create_business: 'business',
  get_business_contacts: 'contact',
  create_business_contact: 'contact',
  update_business_contact: 'contact',
  get_invoices: 'invoice',
  create_invoice_with_lines: 'invoice',
  convert_offerte_to_invoice: 'invoice',
  get_credit_notes: 'credit_note',
  create_credit_note_with_lines: 'credit_note',
  get_offertes: 'offerte',
  get_offerte: 'offerte',
  create_offerte_with_lines: 'offerte',
  duplicate_offerte: 'offerte',
  get_expenses: 'expense',
  create_expense_with_lines: 'expense',
  get_expense_categories: 'category',
  create_expense_category: 'category',
  update_expense_category: 'category',
};

/**
 * The kinds of record each write may change, its own and those it changes
 * along with it. A write not named here (onboarding, another database) may
 * change every kind.
 */
const CHANGES: Readonly<Record<string, readonly Kind[]>> = {
  update_company: ['company'],
  update_offerte_defaults: ['company'],
  create_business: ['business'],
  update_business: ['business'],
  // Its contact persons go with it.
  delete_business: ['business', 'contact'],
  create_business_contact: ['contact'],
  update_business_contact: ['contact'],
  delete_business_contact: ['contact'],
  create_invoice_with_lines: ['invoice'],
  update_invoice: ['invoice'],
  update_invoice_lines: ['invoice'],
  update_invoice_status: ['invoice'],
  // The quote it came from is unlinked.
  delete_invoice: ['invoice', 'offerte'],
  create_credit_note_with_lines: ['credit_note'],
  update_credit_note: ['credit_note'],
  update_credit_note_lines: ['credit_note'],
  update_credit_note_status: ['credit_note'],
  delete_credit_note: ['credit_note'],
  create_offerte_with_lines: ['offerte'],
  update_offerte: ['offerte'],
  update_offerte_status: ['offerte'],
  delete_offerte: ['offerte'],
  duplicate_offerte: ['offerte'],
  archive_offerte: ['offerte'],
  unarchive_offerte: ['offerte'],
  convert_offerte_to_invoice: ['offerte', 'invoice'],
  create_expense_with_lines: ['expense'],
  update_expense: ['expense'],
  update_expense_lines: ['expense'],
  mark_expense_as_paid: ['expense'],
  delete_expense: ['expense'],
  // A category made again may be an inactive one brought back.
  create_expense_category: ['category'],
  // The expenses filed under the old name take the new one.
  update_expense_category: ['category', 'expense'],
  delete_expense_category: ['category'],
};

/** Writes sent that may change each kind; `all` counts every write, for an answer of no known kind. */
const writesSent = { all: 0, ...Object.fromEntries(KINDS.map((k) => [k, 0])) } as Record<Kind | 'all', number>;

interface Mark {
  kind: Kind | 'all';
  writes: number;
}
/** Each record answered, with its kind and the writes of that kind sent up to the command that answered it. */
const answeredAfter = new WeakMap<object, Mark>();

function note(value: unknown, mark: Mark): void {
  for (const item of Array.isArray(value) ? value : [value]) {
    if (typeof item === 'object' && item !== null) answeredAfter.set(item, mark);
  }
}

/**
 * Follows a command as it goes out: counts it against the kinds of record it
 * may change, and marks the records its answer holds (itself, or the items of
 * a list) with the writes of their kind sent by then. Answers `answer` itself.
 */
export function followCommand<T>(name: string, answer: Promise<T>): Promise<T> {
  if (!STORES_NO_RECORD.test(name)) {
    writesSent.all += 1;
    for (const kind of CHANGES[name] ?? KINDS) writesSent[kind] += 1;
  }
  const kind = ANSWERS[name] ?? 'all';
  const mark = { kind, writes: writesSent[kind] };
  answer.then(
    (value) => note(value, mark),
    () => {},
  );
  return answer;
}

/** Whether `record` came from an answer that no write the page sent since can have changed; a new one (null) has nothing stored. */
export function isAsStored(record: object | null): boolean {
  if (record === null) return true;
  const mark = answeredAfter.get(record);
  return mark !== undefined && mark.writes === writesSent[mark.kind];
}

/**
 * `record` as stored now: itself when no write that may change it went out
 * since it was answered, else what `read` answers (the one record, where a
 * command reads it alone), sent behind those writes. A record that is stored
 * no more fails, so no editor saves it from a guess.
 */
export async function asStored<R extends object>(record: R, read: () => Promise<R | undefined>): Promise<R> {
  if (isAsStored(record)) return record;
  const stored = await read();
  if (!stored) throw new Error('The record is no longer stored');
  return stored;
}
