// A record the page holds is what a command answered at one moment. A write
// the page sent after that may have changed it: an editor opened on it then
// would show what that write replaced, and its next save would store that
// again. So an editor takes the record a screen hands it only when no write
// went out after the answer it came from; else it reads the record anew. The
// command thread runs the page's calls one at a time in the order sent, so
// that read comes behind those writes and answers what they stored. Lists are
// read again after the saves anyway, so an opening seldom has to read.

/** The commands that store no record: reads, exports, the mail hand-off, font and receipt files, telemetry. */
const STORES_NO_RECORD = /^(get_|check_|export_|open_|ensure_|telemetry_)|_attachment$/;

let writesSent = 0;
/** Each record answered, with the writes sent up to the command that answered it. */
const answeredAfter = new WeakMap<object, number>();

function note(value: unknown, writes: number): void {
  for (const item of Array.isArray(value) ? value : [value]) {
    if (typeof item === 'object' && item !== null) answeredAfter.set(item, writes);
  }
}

/**
 * Follows a command as it goes out: counts it when it may store a record, and
 * marks the records its answer holds (itself, or the items of a list) with the
 * writes sent by then. Answers `answer` itself.
 */
export function followCommand<T>(name: string, answer: Promise<T>): Promise<T> {
  if (!STORES_NO_RECORD.test(name)) writesSent += 1;
  const writes = writesSent;
  answer.then(
    (value) => note(value, writes),
    () => {},
  );
  return answer;
}

/** Whether `record` came from an answer that no write the page sent since can have changed; a new one (null) has nothing stored. */
export const isAsStored = (record: object | null): boolean => record === null || answeredAfter.get(record) === writesSent;

/**
 * `record` as stored now: itself when no write went out since it was
 * answered, else what `read` answers, sent behind those writes. A record that
 * is stored no more fails, so no editor saves it from a guess.
 */
export async function asStored<R extends object>(record: R, read: () => Promise<R | undefined>): Promise<R> {
  if (isAsStored(record)) return record;
  const stored = await read();
  if (!stored) throw new Error('The record is no longer stored');
  return stored;
}
