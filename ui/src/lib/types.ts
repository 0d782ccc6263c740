// Records as the native side reads and writes them: snake_case field names,
// money in integer cents, dates as "YYYY-MM-DD" text, absent optionals as null.

export type LegalForm = 'sole_proprietor' | 'bv' | 'nv' | 'vof' | 'other';

export interface Company {
  id: string;
  name: string;
  trade_name: string | null;
  legal_form: LegalForm;
  address: string;
  country: string;
  kvk_number: string | null;
  vat_number: string | null;
  iban: string | null;
  bic: string | null;
  default_payment_term: number;
  is_kor: boolean;
  logo_path: string | null;
  email: string | null;
  phone: string | null;
  date_format: string;
  currency: string;
  currency_symbol: string;
  decimal_separator: string;
  thousands_separator: string;
  primary_color: string | null;
  secondary_color: string | null;
  accent_color: string | null;
  invoice_template: string | null;
  hide_company_name_in_invoice: boolean;
  invoice_font: string | null;
  logo_size: number | null;
  logo_alignment: string | null;
  created_at: string;
}

export interface Business {
  id: string;
  company_id: string;
  name: string;
  trade_name: string | null;
  legal_form: LegalForm | null;
  address: string | null;
  country: string | null;
  vat_number: string | null;
  kvk_number: string | null;
  website: string | null;
  email: string | null;
  phone: string | null;
  payment_term: number | null;
  is_customer: boolean;
  is_supplier: boolean;
  notes: string | null;
  is_active: boolean;
  created_at: string;
}

export type Gender = 'male' | 'female' | 'other';

export interface BusinessContact {
  id: string;
  business_id: string;
  gender: Gender | null;
  first_name: string;
  middle_name: string | null;
  last_name: string;
  role: string | null;
  email: string | null;
  phone: string | null;
  is_primary: boolean;
  receives_invoices: boolean;
  notes: string | null;
  created_at: string | null;
}

export type InvoiceStatusValue = 'draft' | 'sent' | 'paid' | 'overdue' | 'cancelled';

export interface Invoice {
  id: string;
  company_id: string;
  business_id: string;
  contact_id: string | null;
  invoice_number: string;
  invoice_date: string;
  due_date: string;
  status: InvoiceStatusValue;
  subtotal: number;
  vat_total: number;
  total: number;
  paid_at: string | null;
  sent_at: string | null;
  notes: string | null;
  created_at: string;
}

export type CreditNoteStatusValue = 'draft' | 'sent';

export interface CreditNote {
  id: string;
  company_id: string;
  business_id: string;
  contact_id: string | null;
  original_invoice_id: string;
  credit_note_number: string;
  credit_note_date: string;
  status: CreditNoteStatusValue;
  subtotal: number;
  vat_total: number;
  total: number;
  sent_at: string | null;
  notes: string | null;
  created_at: string;
}

export type OfferteStoredStatus = 'concept' | 'verstuurd' | 'geaccepteerd' | 'afgewezen';
export type OfferteEffectiveStatus = OfferteStoredStatus | 'verlopen';

export interface Offerte {
  id: string;
  company_id: string;
  business_id: string;
  contact_id: string | null;
  offerte_number: string;
  offerte_date: string;
  valid_until: string;
  status: OfferteStoredStatus;
  effective_status: OfferteEffectiveStatus;
  subject: string | null;
  intro_text: string | null;
  outro_text: string | null;
  subtotal: number;
  vat_total: number;
  total: number;
  invoice_id: string | null;
  notes: string | null;
  archived_at: string | null;
  created_at: string;
  updated_at: string;
}

/** The header of a new quote; numbering, status and totals are the native side's. */
export interface CreateOfferteInput {
  company_id: string;
  business_id: string;
  contact_id: string | null;
  offerte_date: string;
  valid_until: string;
  subject: string | null;
  intro_text: string | null;
  outro_text: string | null;
  notes: string | null;
}

export type PaymentMethodValue = 'bank_transfer' | 'cash' | 'card' | 'other';

export interface Expense {
  id: string;
  company_id: string;
  business_id: string | null;
  date: string;
  description: string;
  amount: number;
  vat_amount: number;
  category: string;
  payment_method: PaymentMethodValue;
  receipt_path: string | null;
  notes: string | null;
  paid_at: string | null;
  created_at: string;
}

export interface ExpenseCategory {
  id: string;
  company_id: string;
  name: string;
  description: string | null;
  is_vat_deductible: boolean;
  is_active: boolean;
  created_at: string;
}

/** The shared layout of the four line records; the native side fills id, parent and time. */
interface LineFields {
  id?: string | null;
  description: string;
  quantity: number;
  unit_price: number;
  vat_rate: number;
  total: number;
  created_at?: string | null;
}

export interface InvoiceLine extends LineFields {
  invoice_id?: string | null;
}
export interface CreditNoteLine extends LineFields {
  credit_note_id?: string | null;
}
export interface OfferteLine extends LineFields {
  offerte_id?: string | null;
}
export interface ExpenseLine extends LineFields {
  expense_id?: string | null;
}

export interface OnboardingConfig {
  data_path: string;
  initialized: boolean;
}

export interface OnboardingCompany {
  name: string;
  kvk_number: string;
  vat_number: string;
  iban: string;
  address: string;
  email: string;
  phone: string;
}

export interface InvoiceNotification {
  invoice_id: string;
  invoice_number: string;
  due_date: string;
  days_until_due: number;
  is_overdue: boolean;
  amount: number;
}

export interface OfferteOrigin {
  offerte_id: string;
  offerte_number: string;
}

export interface OfferteDefaults {
  intro_text: string | null;
  outro_text: string | null;
}

export interface DashboardStats {
  outstanding_invoices: number;
  revenue_this_month: number;
  revenue_this_year: number;
  expenses_this_month: number;
  profit_this_month: number;
}

export interface OfferteDashboardStats {
  open_offertes_count: number;
  open_offertes_value: number;
}

export interface MonthlyRevenue {
  month: string;
  revenue: number;
}

export interface MonthlyExpenses {
  month: string;
  total: number;
}

export interface ExpenseByCategory {
  category: string;
  total: number;
}

export interface UpdateManifest {
  version: string;
  download_url: string;
  release_notes: string | null;
}

export interface CreateInvoiceRequest {
  invoice: Invoice;
  lines: InvoiceLine[];
}

export interface CreateExpenseRequest {
  expense: Expense;
  lines: ExpenseLine[];
}

export interface CreateOfferteRequest {
  offerte: CreateOfferteInput;
  lines: OfferteLine[];
}

export interface UpdateOfferteRequest {
  offerte: Offerte;
  lines: OfferteLine[];
}

export interface CreateCreditNoteRequest {
  original_invoice_id: string;
  credit_note_date: string;
  notes: string | null;
  lines: CreditNoteLine[];
}

export interface UpdateCreditNoteRequest {
  id: string;
  credit_note_date: string;
  notes: string | null;
}
