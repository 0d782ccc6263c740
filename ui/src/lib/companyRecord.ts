import { getCompany, updateCompany } from './commands';
import { setFormattingSettings } from './format';
import { changedFields } from './typedSince';
import type { Company } from './types';

// The settings page and the design screen both save the whole company record.
// Each writes only what the user changed there onto the record as stored at
// that moment, so neither undoes what the other stored meanwhile.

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
