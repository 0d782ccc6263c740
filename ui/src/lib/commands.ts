import { call, type CommandArgs } from './commandTable';
import { recordFeature } from './telemetry';
import type {
  Business,
  BusinessContact,
  Company,
  CreateCreditNoteRequest,
  CreateExpenseRequest,
  CreateInvoiceRequest,
  CreateOfferteRequest,
  CreditNoteLine,
  Expense,
  ExpenseCategory,
  ExpenseLine,
  Invoice,
  InvoiceLine,
  OnboardingCompany,
  UpdateCreditNoteRequest,
  UpdateOfferteRequest,
} from './types';

// One thin wrapper per native command. A few report a completed action to
// telemetry after success; that report never reaches or delays the caller.

async function withFeature<T>(feature: string, run: Promise<T>): Promise<T> {
  const answer = await run;
  recordFeature(feature);
  return answer;
}

// Onboarding, database and attachments
export const checkOnboarding = () => call('check_onboarding', {});
export const initializeOnboarding = (dataPath: string, company: OnboardingCompany) =>
  call('initialize_onboarding', { dataPath, company });
/** `use_existing_database`; named so it is not mistaken for a React hook. */
export const linkExistingDatabase = (dataPath: string) => call('use_existing_database', { dataPath });
export const reinitializeDatabase = () => call('reinitialize_database', {});
export const copyAttachment = (sourcePath: string) => call('copy_attachment', { sourcePath });
export const getAttachmentPath = (relativePath: string) => call('get_attachment_path', { relativePath });
export const deleteAttachment = (relativePath: string) => call('delete_attachment', { relativePath });
export const getLogoBase64 = (relativePath: string) => call('get_logo_base64', { relativePath });

// Company, relations and contacts
export const getCompany = () => call('get_company', {});
export const updateCompany = (company: Company) => call('update_company', { company });
export const getBusinesses = () => call('get_businesses', {});
export const createBusiness = (business: Business) => call('create_business', { business });
export const updateBusiness = (business: Business) => call('update_business', { business });
export const deleteBusiness = (id: string) => call('delete_business', { id });
export const getBusinessContacts = (businessId: string) => call('get_business_contacts', { businessId });
export const createBusinessContact = (contact: BusinessContact) => call('create_business_contact', { contact });
export const updateBusinessContact = (contact: BusinessContact) => call('update_business_contact', { contact });
export const deleteBusinessContact = (id: string) => call('delete_business_contact', { id });

// Invoices and credit notes
export const getInvoices = () => call('get_invoices', {});
/** The one invoice as stored, without reading the list; undefined when it is stored no more. */
export const getInvoice = async (invoiceId: string) =>
  (await call('get_invoices', { invoiceId })).find((i) => i.id === invoiceId);
export const getInvoiceLines = (invoiceId: string) => call('get_invoice_lines', { invoiceId });
/** With `lines`, the header and its lines are stored together or not at all. */
export const updateInvoice = (invoice: Invoice, lines?: InvoiceLine[]) =>
  call('update_invoice', lines ? { invoice, lines } : { invoice });
export const createInvoiceWithLines = (request: CreateInvoiceRequest) =>
  call('create_invoice_with_lines', { request });
export const updateInvoiceStatus = (invoiceId: string, status: CommandArgs<'update_invoice_status'>['status']) =>
  call('update_invoice_status', { invoiceId, status });
export const deleteInvoice = (id: string) => call('delete_invoice', { id });
export const getInvoiceNotifications = (daysBeforeDue = 7) =>
  call('get_invoice_notifications', { daysBeforeDue });
export const getCreditNotes = () => call('get_credit_notes', {});
export const getCreditNoteLines = (creditNoteId: string) => call('get_credit_note_lines', { creditNoteId });
export const createCreditNoteWithLines = (request: CreateCreditNoteRequest) =>
  withFeature('credit_note_created', call('create_credit_note_with_lines', { request }));
/** With `lines`, the date, notes and lines are stored together or not at all. */
export const updateCreditNote = (request: UpdateCreditNoteRequest, lines?: CreditNoteLine[]) =>
  call('update_credit_note', lines ? { request, lines } : { request });
export const updateCreditNoteStatus = (
  creditNoteId: string,
  status: CommandArgs<'update_credit_note_status'>['status'],
) => call('update_credit_note_status', { creditNoteId, status });
export const deleteCreditNote = (id: string) => call('delete_credit_note', { id });

// Quotes
export const getOffertes = () => call('get_offertes', {});
export const getOfferte = (offerteId: string) => call('get_offerte', { offerteId });
export const getOfferteLines = (offerteId: string) => call('get_offerte_lines', { offerteId });
export const createOfferteWithLines = (request: CreateOfferteRequest) =>
  call('create_offerte_with_lines', { request });
export const updateOfferte = (request: UpdateOfferteRequest) => call('update_offerte', { request });
export const updateOfferteStatus = (offerteId: string, newStatus: string) =>
  call('update_offerte_status', { offerteId, newStatus });
export const deleteOfferte = (offerteId: string) => call('delete_offerte', { offerteId });
export const duplicateOfferte = (offerteId: string) => call('duplicate_offerte', { offerteId });
export const archiveOfferte = (offerteId: string) =>
  withFeature('offerte_archived', call('archive_offerte', { offerteId }));
export const unarchiveOfferte = (offerteId: string) =>
  withFeature('offerte_unarchived', call('unarchive_offerte', { offerteId }));
export const convertOfferteToInvoice = (offerteId: string, dueDate: string | null) =>
  withFeature('offerte_converted_to_invoice', call('convert_offerte_to_invoice', { offerteId, dueDate }));
export const getOfferteForInvoice = (invoiceId: string) => call('get_offerte_for_invoice', { invoiceId });
export const getOfferteDefaults = () => call('get_offerte_defaults', {});
export const updateOfferteDefaults = (introText: string | null, outroText: string | null) =>
  call('update_offerte_defaults', { introText, outroText });

// Expenses and categories
export const getExpenses = () => call('get_expenses', {});
/** The one expense as stored, without reading the list; undefined when it is stored no more. */
export const getExpense = async (expenseId: string) =>
  (await call('get_expenses', { expenseId })).find((e) => e.id === expenseId);
export const getExpenseLines = (expenseId: string) => call('get_expense_lines', { expenseId });
export const createExpenseWithLines = (request: CreateExpenseRequest) =>
  call('create_expense_with_lines', { request });
/** With `lines`, the expense and its lines are stored together or not at all. */
export const updateExpense = (expense: Expense, lines?: ExpenseLine[]) =>
  call('update_expense', lines ? { expense, lines } : { expense });
export const markExpenseAsPaid = (expenseId: string) => call('mark_expense_as_paid', { expenseId });
export const deleteExpense = (id: string) => call('delete_expense', { id });
/** The active categories; with `includeInactive` the removed ones too, which the figures still need. */
export const getExpenseCategories = (companyId: string, includeInactive = false) =>
  call('get_expense_categories', includeInactive ? { companyId, includeInactive } : { companyId });
export const createExpenseCategory = (category: ExpenseCategory) => call('create_expense_category', { category });
export const updateExpenseCategory = (category: ExpenseCategory) => call('update_expense_category', { category });
export const deleteExpenseCategory = (id: string) => call('delete_expense_category', { id });

// PDF documents
export const exportInvoicePdf = (invoiceId: string, path: string) =>
  call('export_invoice_pdf', { invoiceId, path });
export const exportOffertePdf = (offerteId: string, path: string) =>
  withFeature('offerte_pdf_export', call('export_offerte_pdf', { offerteId, path }));
export const exportCreditNotePdf = (creditNoteId: string, path: string) =>
  withFeature('credit_note_pdf_export', call('export_credit_note_pdf', { creditNoteId, path }));
export const ensureInvoiceFontCached = (fontId: string) => call('ensure_invoice_font_cached', { fontId });

// Reports and dashboard
export const getDashboardStats = (companyId: string) => call('get_dashboard_stats', { companyId });
/** The dashboard's form: the year alone. */
export const getMonthlyRevenueForYear = (year: number) => call('get_monthly_revenue', { year });
/** The reports page's form: quarter and month are null when not chosen. */
export const getMonthlyRevenue = (year: number, quarter: number | null, month: number | null) =>
  call('get_monthly_revenue', { year, quarter, month });
export const getMonthlyExpenses = (year: number) => call('get_monthly_expenses', { year });
export const getExpensesByCategory = (year: number, quarter: number | null, month: number | null) =>
  call('get_expenses_by_category', { year, quarter, month });
export const getAvailableYears = () => call('get_available_years', {});
export const getAvailableMonths = (year: number) => call('get_available_months', { year });
export const getAvailableQuarters = (year: number) => call('get_available_quarters', { year });

// Update check
export const checkForUpdate = () => call('check_for_update', {});
