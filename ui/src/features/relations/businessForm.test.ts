import { describe, expect, it } from 'vitest';
import {
  businessFields,
  checkBusinessForm,
  formFromBusiness,
  newBusiness,
  updatedBusiness,
  type BusinessForm,
} from './businessForm';
import { business } from './testRecords';

const valid: BusinessForm = { ...formFromBusiness(null), name: 'Acme' };

describe('the relation checks', () => {
  it.each([
    [{}, null],
    [{ name: '   ' }, 'Vul een bedrijfsnaam in.'],
    [{ isCustomer: false, isSupplier: false }, 'Selecteer ten minste één relatietype (Klant of Leverancier).'],
    [{ isCustomer: false, isSupplier: true }, null],
    [{ kvkNumber: '1234 5678' }, null],
    [{ kvkNumber: ' 12345678\t' }, null],
    [{ kvkNumber: '1234567' }, 'KvK-nummer moet uit 8 cijfers bestaan.'],
    [{ kvkNumber: '1234567a' }, 'KvK-nummer moet uit 8 cijfers bestaan.'],
    [{ kvkNumber: '123456789' }, 'KvK-nummer moet uit 8 cijfers bestaan.'],
    [{ kvkNumber: '１２３４５６７８' }, 'KvK-nummer moet uit 8 cijfers bestaan.'],
    [{ vatNumber: 'nl 0000 00000 b01' }, null],
    [{ vatNumber: 'DE12' }, null],
    [{ vatNumber: 'NL' + 'A'.repeat(12) }, null],
    [{ vatNumber: 'NL' + 'A'.repeat(13) }, 'Btw-identificatienummer heeft een ongeldig formaat (bijv. NL000000000B01).'],
    [{ vatNumber: 'N1234' }, 'Btw-identificatienummer heeft een ongeldig formaat (bijv. NL000000000B01).'],
    [{ vatNumber: 'NL1' }, 'Btw-identificatienummer heeft een ongeldig formaat (bijv. NL000000000B01).'],
    [{ vatNumber: 'NL-123456789' }, 'Btw-identificatienummer heeft een ongeldig formaat (bijv. NL000000000B01).'],
    // the first failing check speaks
    [{ name: '', kvkNumber: '1' }, 'Vul een bedrijfsnaam in.'],
    [{ kvkNumber: '1', vatNumber: 'x' }, 'KvK-nummer moet uit 8 cijfers bestaan.'],
  ] as [Partial<BusinessForm>, string | null][])('%j', (change, message) => {
    expect(checkBusinessForm({ ...valid, ...change })).toBe(message);
  });
});

describe('the relation form', () => {
  it('starts a new relation as a customer in NL', () => {
    expect(formFromBusiness(null)).toMatchObject({ name: '', isCustomer: true, isSupplier: false, country: 'NL', street: '' });
  });

  it.each([
    [null, 'NL'],
    ['', 'NL'],
    ['Nederland', 'NL'],
    ['BE', 'BE'],
    ['SE', 'SE'],
  ])('opens the stored country %j as %j', (country, code) => {
    expect(formFromBusiness(business({ country })).country).toBe(code);
  });

  it('stores compacted numbers, empty fields as none and the joined address', () => {
    const fields = businessFields({
      ...valid,
      name: '  Acme BV ',
      kvkNumber: '1234 5678',
      vatNumber: 'nl 0000 00000 b01',
      street: 'Laan',
      houseNumber: '3',
      website: ' acme.nl',
      country: '',
    });
    expect(fields).toEqual({
      name: 'Acme BV',
      kvk_number: '12345678',
      vat_number: 'NL000000000B01',
      website: ' acme.nl',
      email: null,
      phone: null,
      address: 'Laan 3',
      country: 'NL',
      is_customer: true,
      is_supplier: false,
    });
  });

  it('lays the form over the opened record, keeping what the form does not show', () => {
    const opened = business({
      trade_name: 'Acme',
      legal_form: 'bv',
      payment_term: 14,
      notes: 'Vaste klant',
      is_active: true,
      email: 'info@acme.nl',
      address: 'Laan 3, 1234 ABC',
      country: 'SE',
    });
    const saved = updatedBusiness(opened, { ...formFromBusiness(opened), email: '' });
    expect(saved).toEqual({ ...opened, email: null });
  });

  it('makes a new relation active, without trade name, legal form, term or notes', () => {
    expect(newBusiness('co', valid)).toEqual({
      ...businessFields(valid),
      id: '',
      company_id: 'co',
      trade_name: null,
      legal_form: null,
      payment_term: null,
      notes: null,
      is_active: true,
      created_at: '',
    });
  });
});
