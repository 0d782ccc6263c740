import { getCompany, updateCompany } from './commands';
import { setFormattingSettings } from './format';
import type { Company } from './types';

// The settings page and the design screen both save the whole company record.
// Each writes only what the user changed there onto the record as stored at
// that moment, so neither undoes what the other stored meanwhile.

/** The fields whose value `edited` changed from `loaded`. */
export function changedFields(loaded: Company, edited: Company): Partial<Company> {
  return Object.fromEntries(
    Object.entries(edited).filter(([field, value]) => loaded[field as keyof Company] !== value),
  ) as Partial<Company>;
}

/** The record as stored, with what the user changed in `shown` since `edited` was saved. */
export function withTypedSince(stored: Company, edited: Company, shown: Company): Company {
  return { ...stored, ...changedFields(edited, shown) };
}

/**
 * Stores what the user changed from `loaded` onto the company as it is stored
 * now; the formats of every screen follow. Answers the record stored.
 */
export async function storeCompanyChanges(loaded: Company, edited: Company): Promise<Company> {
  const record = { ...(await getCompany()), ...changedFields(loaded, edited) };
  await updateCompany(record);
  setFormattingSettings(record);
  return record;
}
