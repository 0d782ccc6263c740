import type { Business } from '../../lib/types';
import { joinAddress, splitAddress, type AddressFields } from './address';

export const COUNTRIES: readonly { code: string; label: string }[] = [
  { code: 'NL', label: 'Nederland (NL)' },
  { code: 'BE', label: 'België (BE)' },
  { code: 'DE', label: 'Duitsland (DE)' },
  { code: 'FR', label: 'Frankrijk (FR)' },
  { code: 'GB', label: 'Verenigd Koninkrijk (GB)' },
  { code: 'US', label: 'Verenigde Staten (US)' },
];

export interface BusinessForm extends AddressFields {
  kvkNumber: string;
  name: string;
  isCustomer: boolean;
  isSupplier: boolean;
  country: string;
  vatNumber: string;
  website: string;
  email: string;
  phone: string;
}

/** An older record may hold the country's Dutch name instead of its code. */
export function formCountry(country: string | null | undefined): string {
  if (!country || country === 'Nederland') return 'NL';
  return country;
}

export function formFromBusiness(business: Business | null): BusinessForm {
  return {
    kvkNumber: business?.kvk_number ?? '',
    name: business?.name ?? '',
    isCustomer: business?.is_customer ?? true,
    isSupplier: business?.is_supplier ?? false,
    ...splitAddress(business?.address),
    country: formCountry(business?.country),
    vatNumber: business?.vat_number ?? '',
    website: business?.website ?? '',
    email: business?.email ?? '',
    phone: business?.phone ?? '',
  };
}

export const compactKvk = (text: string) => text.replace(/\s/g, '');
export const compactVat = (text: string) => text.replace(/\s/g, '').toUpperCase();

/** The first check the form fails, as the message the user sees; null when it passes. */
export function checkBusinessForm(form: BusinessForm): string | null {
  if (form.name.trim() === '') return 'Vul een bedrijfsnaam in.';
  if (!form.isCustomer && !form.isSupplier) return 'Selecteer ten minste één relatietype (Klant of Leverancier).';
  const kvk = compactKvk(form.kvkNumber);
  if (kvk !== '' && !/^[0-9]{8}$/.test(kvk)) return 'KvK-nummer moet uit 8 cijfers bestaan.';
  const vat = compactVat(form.vatNumber);
  if (vat !== '' && !/^[A-Z]{2}[0-9A-Z]{2,12}$/.test(vat))
    return 'Btw-identificatienummer heeft een ongeldig formaat (bijv. NL000000000B01).';
  return null;
}

const orNull = (text: string) => (text === '' ? null : text);

export type BusinessFields = Pick<
  Business,
  'name' | 'kvk_number' | 'vat_number' | 'website' | 'email' | 'phone' | 'address' | 'country' | 'is_customer' | 'is_supplier'
>;

/** What the form stores; an empty field clears the value in the record. */
export function businessFields(form: BusinessForm): BusinessFields {
  return {
    name: form.name.trim(),
    kvk_number: orNull(compactKvk(form.kvkNumber)),
    vat_number: orNull(compactVat(form.vatNumber)),
    website: orNull(form.website),
    email: orNull(form.email),
    phone: orNull(form.phone),
    address: orNull(joinAddress(form)),
    country: form.country || 'NL',
    is_customer: form.isCustomer,
    is_supplier: form.isSupplier,
  };
}

/** The opened record with the form laid over it: what the form doesn't show travels unchanged. */
export function updatedBusiness(opened: Business, form: BusinessForm): Business {
  return { ...opened, ...businessFields(form) };
}

export function newBusiness(companyId: string, form: BusinessForm): Business {
  return {
    id: '',
    company_id: companyId,
    trade_name: null,
    legal_form: null,
    payment_term: null,
    notes: null,
    is_active: true,
    created_at: '',
    ...businessFields(form),
  };
}
