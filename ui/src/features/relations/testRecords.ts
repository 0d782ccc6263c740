import type { Business, BusinessContact, CreditNote, Invoice } from '../../lib/types';

// Small records for the rule tables: only what a case sets differs.

export function business(fields: Partial<Business> = {}): Business {
  return {
    id: 'b1',
    company_id: 'c1',
    name: 'Acme',
    trade_name: null,
    legal_form: null,
    address: null,
    country: 'NL',
    vat_number: null,
    kvk_number: null,
    website: null,
    email: null,
    phone: null,
    payment_term: null,
    is_customer: true,
    is_supplier: false,
    notes: null,
    is_active: true,
    created_at: '2026-01-01T00:00:00Z',
    ...fields,
  };
}

export function invoice(fields: Partial<Invoice> = {}): Invoice {
  return {
    id: 'i1',
    company_id: 'c1',
    business_id: 'b1',
    contact_id: null,
    invoice_number: 'INV-2026-0001',
    invoice_date: '2026-03-01',
    due_date: '2026-03-31',
    status: 'sent',
    subtotal: 0,
    vat_total: 0,
    total: 10000,
    paid_at: null,
    sent_at: null,
    notes: null,
    created_at: '2026-03-01T00:00:00Z',
    ...fields,
  };
}

export function creditNote(fields: Partial<CreditNote> = {}): CreditNote {
  return {
    id: 'cn1',
    company_id: 'c1',
    business_id: 'b1',
    contact_id: null,
    original_invoice_id: 'i1',
    credit_note_number: 'CN-2026-0001',
    credit_note_date: '2026-03-10',
    status: 'sent',
    subtotal: 0,
    vat_total: 0,
    total: 1000,
    sent_at: null,
    notes: null,
    created_at: '2026-03-10T00:00:00Z',
    ...fields,
  };
}

export function contact(fields: Partial<BusinessContact> = {}): BusinessContact {
  return {
    id: 'p1',
    business_id: 'b1',
    gender: null,
    first_name: 'Jan',
    middle_name: null,
    last_name: 'Vries',
    role: null,
    email: null,
    phone: null,
    is_primary: false,
    receives_invoices: false,
    notes: null,
    created_at: null,
    ...fields,
  };
}
