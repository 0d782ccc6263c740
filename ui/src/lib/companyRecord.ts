import { getCompany, updateCompany } from './commands';
import { setFormattingSettings } from './format';
import { asSave, type SaveUnderWay } from './saves';
import { changedFields } from './typedSince';
import type { Company } from './types';

// The settings page and the design screen both save the whole company record.
// Each writes only what the user changed there onto the record as stored at
// that moment, so neither undoes what the other stored meanwhile. A save is
// several commands, a read first; a screen opened again while one runs reads
// once it is done, so it shows what the save stored and not what it replaced.

let saves: Promise<unknown> = Promise.resolve();

/**
 * Runs `save`, a save of the company's settings, which `afterCompanySaves` and
 * the program's end wait for; within `within`, as part of that save.
 */
export function companySave<T>(save: (within: SaveUnderWay) => Promise<T>, within?: SaveUnderWay): Promise<T> {
  const run = asSave(save, within);
  saves = Promise.all([saves, run.catch(() => {})]);
  return run;
}

/** `read` once every company save under way has answered. */
export const afterCompanySaves = <T>(read: () => Promise<T>): Promise<T> => saves.then(read);

/**
 * Stores what the user changed from `loaded` onto the company as it is stored
 * now, as part of the save `within` when given; the formats of every screen
 * follow. Answers the record stored.
 */
export function storeCompanyChanges(loaded: Company, edited: Company, within?: SaveUnderWay): Promise<Company> {
  return companySave(async () => {
    const record = { ...(await getCompany()), ...changedFields(loaded, edited) };
    await updateCompany(record);
    setFormattingSettings(record);
    return record;
  }, within);
}
