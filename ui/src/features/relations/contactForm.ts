import { joinNonEmpty } from '../../lib/format';
import type { BusinessContact, Gender } from '../../lib/types';

export const GENDER_CHOICES: readonly { value: Gender | ''; label: string }[] = [
  { value: '', label: 'Geen voorkeur' },
  { value: 'male', label: 'Man' },
  { value: 'female', label: 'Vrouw' },
  { value: 'other', label: 'Anders' },
];

export const genderLabels: Record<Gender, string> = { male: 'Man', female: 'Vrouw', other: 'Anders' };

export interface ContactForm {
  gender: Gender | '';
  firstName: string;
  middleName: string;
  lastName: string;
  role: string;
  email: string;
  phone: string;
  isPrimary: boolean;
  receivesInvoices: boolean;
  /** Not in the form; carried back on save. */
  notes: string;
}

export function formFromContact(contact: BusinessContact | null): ContactForm {
  return {
    gender: contact?.gender ?? '',
    firstName: contact?.first_name ?? '',
    middleName: contact?.middle_name ?? '',
    lastName: contact?.last_name ?? '',
    role: contact?.role ?? '',
    email: contact?.email ?? '',
    phone: contact?.phone ?? '',
    isPrimary: contact?.is_primary ?? false,
    receivesInvoices: contact?.receives_invoices ?? false,
    notes: contact?.notes ?? '',
  };
}

export function checkContactForm(form: ContactForm): string | null {
  if (form.firstName.trim() === '' || form.lastName.trim() === '') return 'Vul een voor- en achternaam in.';
  if (form.receivesInvoices && form.email === '') return 'Vul een e-mailadres in om facturen te kunnen ontvangen.';
  return null;
}

const orNull = (text: string) => (text === '' ? null : text);

/** The record to store; no `created_at`, so the native side keeps or sets its own. */
export function contactToSave(form: ContactForm, opened: BusinessContact | null, businessId: string): BusinessContact {
  const contact: Omit<BusinessContact, 'created_at'> = {
    id: opened?.id ?? '',
    business_id: businessId,
    gender: form.gender === '' ? null : form.gender,
    first_name: form.firstName.trim(),
    middle_name: orNull(form.middleName),
    last_name: form.lastName.trim(),
    role: orNull(form.role),
    email: orNull(form.email),
    phone: orNull(form.phone),
    is_primary: form.isPrimary,
    receives_invoices: form.receivesInvoices,
    notes: orNull(form.notes),
  };
  // The key may be absent on input (the record type spells it for answers).
  return contact as BusinessContact;
}

export const fullName = (c: Pick<BusinessContact, 'first_name' | 'middle_name' | 'last_name'>) =>
  joinNonEmpty(c.first_name, c.middle_name, c.last_name);

/** The first characters of first and last name in upper case; "?" when both are empty. */
export function initials(c: Pick<BusinessContact, 'first_name' | 'last_name'>): string {
  const text = ((c.first_name ?? '').charAt(0) + (c.last_name ?? '').charAt(0)).toUpperCase();
  return text === '' ? '?' : text;
}

/** The contact marked primary, else the first one listed. */
export function primaryContact(contacts: readonly BusinessContact[]): BusinessContact | null {
  return contacts.find((c) => c.is_primary) ?? contacts[0] ?? null;
}
