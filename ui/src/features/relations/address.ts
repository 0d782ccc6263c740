// The relation keeps its address as one line of text; the editor shows it as
// four fields and joins them again when it saves.

export interface AddressFields {
  street: string;
  houseNumber: string;
  postalCode: string;
  city: string;
}

const EMPTY: AddressFields = { street: '', houseNumber: '', postalCode: '', city: '' };

// "Straat 12a": the last white-space run followed by digits and at most one letter.
const HOUSE_NUMBER = /^([\s\S]*?)\s+(\d+[a-zA-Z]?)$/;
// "1234 AB" only as a whole word, so "1234 ABC" is left to the city and saves back as it was.
const POSTAL_CODE = /^(\d{4}\s?[a-zA-Z]{2})(?=\s|$)/;

export function splitAddress(address: string | null | undefined): AddressFields {
  if (!address) return { ...EMPTY };
  const comma = address.indexOf(',');
  if (comma < 0) return { ...EMPTY, street: address.trim() };
  const first = address.slice(0, comma).trim();
  const second = address.slice(comma + 1).trim();
  if (second.includes(',')) return { ...EMPTY, street: address.trim() };

  const house = HOUSE_NUMBER.exec(first);
  const street = house ? house[1].trim() : first;
  const houseNumber = house ? house[2] : '';

  const postal = POSTAL_CODE.exec(second);
  const postalCode = postal ? postal[1] : '';
  const city = postal ? second.slice(postal[1].length).trim() : second;
  return { street, houseNumber, postalCode, city };
}

const joinPresent = (parts: string[], separator: string) => parts.filter((p) => p !== '').join(separator);

/** The fields as typed, without trimming; the empty text means no address. */
export function joinAddress(fields: AddressFields): string {
  return joinPresent(
    [joinPresent([fields.street, fields.houseNumber], ' '), joinPresent([fields.postalCode, fields.city], ' ')],
    ', ',
  );
}
