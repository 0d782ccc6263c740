import { followCommand } from './asStored';
import { invokeCommand } from './bridge';
import type {
  Business,
  BusinessContact,
  Company,
  CreateCreditNoteRequest,
  CreateExpenseRequest,
  CreateInvoiceRequest,
  CreateOfferteRequest,
  CreditNote,
  CreditNoteLine,
  DashboardStats,
  Expense,
  ExpenseByCategory,
  ExpenseCategory,
  ExpenseLine,
  Invoice,
  InvoiceLine,
  InvoiceNotification,
  MonthlyExpenses,
  MonthlyRevenue,
  Offerte,
  OfferteDashboardStats,
  OfferteDefaults,
  OfferteLine,
  OfferteOrigin,
  OnboardingCompany,
  OnboardingConfig,
  UpdateCreditNoteRequest,
  UpdateManifest,
  UpdateOfferteRequest,
} from './types';

type None = Record<string, never>;
interface Cmd<A, R> {
  args: A;
  result: R;
}

/** Every native command: its name, argument object and answer. */
export interface CommandTable {
  check_onboarding: Cmd<None, OnboardingConfig | null>;
  initialize_onboarding: Cmd<{ dataPath: string; company: OnboardingCompany }, null>;
  use_existing_database: Cmd<{ dataPath: string }, null>;
  reinitialize_database: Cmd<None, null>;
  copy_attachment: Cmd<{ sourcePath: string }, string>;
  get_attachment_path: Cmd<{ relativePath: string }, string>;
  delete_attachment: Cmd<{ relativePath: string }, null>;
  get_logo_base64: Cmd<{ relativePath: string }, string>;

  get_company: Cmd<None, Company>;
  update_company: Cmd<{ company: Company }, null>;
  get_businesses: Cmd<None, Business[]>;
  create_business: Cmd<{ business: Business }, Business>;
  update_business: Cmd<{ business: Business }, null>;
  delete_business: Cmd<{ id: string }, null>;
  get_business_contacts: Cmd<{ businessId: string }, BusinessContact[]>;
  create_business_contact: Cmd<{ contact: BusinessContact }, BusinessContact>;
  update_business_contact: Cmd<{ contact: BusinessContact }, BusinessContact>;
  delete_business_contact: Cmd<{ id: string }, null>;

  get_invoices: Cmd<{ invoiceId?: string }, Invoice[]>;
  get_invoice_lines: Cmd<{ invoiceId: string }, InvoiceLine[]>;
  update_invoice: Cmd<{ invoice: Invoice; lines?: InvoiceLine[] }, null>;
  update_invoice_lines: Cmd<{ invoiceId: string; lines: InvoiceLine[] }, null>;
  create_invoice_with_lines: Cmd<{ request: CreateInvoiceRequest }, Invoice>;
  update_invoice_status: Cmd<{ invoiceId: string; status: 'sent' | 'paid' }, null>;
  delete_invoice: Cmd<{ id: string }, null>;
  get_invoice_notifications: Cmd<{ daysBeforeDue: number }, InvoiceNotification[]>;
  get_credit_notes: Cmd<None, CreditNote[]>;
  get_credit_note_lines: Cmd<{ creditNoteId: string }, CreditNoteLine[]>;
  create_credit_note_with_lines: Cmd<{ request: CreateCreditNoteRequest }, CreditNote>;
  update_credit_note: Cmd<{ request: UpdateCreditNoteRequest; lines?: CreditNoteLine[] }, null>;
  update_credit_note_lines: Cmd<{ creditNoteId: string; lines: CreditNoteLine[] }, null>;
  update_credit_note_status: Cmd<{ creditNoteId: string; status: 'draft' | 'sent' }, null>;
  delete_credit_note: Cmd<{ id: string }, null>;

  get_offertes: Cmd<None, Offerte[]>;
  get_offerte: Cmd<{ offerteId: string }, Offerte>;
  get_offerte_lines: Cmd<{ offerteId: string }, OfferteLine[]>;
  create_offerte_with_lines: Cmd<{ request: CreateOfferteRequest }, Offerte>;
  update_offerte: Cmd<{ request: UpdateOfferteRequest }, null>;
  update_offerte_status: Cmd<{ offerteId: string; newStatus: string }, null>;
  delete_offerte: Cmd<{ offerteId: string }, null>;
  duplicate_offerte: Cmd<{ offerteId: string }, Offerte>;
  archive_offerte: Cmd<{ offerteId: string }, null>;
  unarchive_offerte: Cmd<{ offerteId: string }, null>;
  convert_offerte_to_invoice: Cmd<{ offerteId: string; dueDate: string | null }, Invoice>;
  get_offerte_for_invoice: Cmd<{ invoiceId: string }, OfferteOrigin | null>;
  get_offerte_defaults: Cmd<None, OfferteDefaults>;
  update_offerte_defaults: Cmd<{ introText: string | null; outroText: string | null }, null>;

  get_expenses: Cmd<{ expenseId?: string }, Expense[]>;
  get_expense_lines: Cmd<{ expenseId: string }, ExpenseLine[]>;
  create_expense_with_lines: Cmd<{ request: CreateExpenseRequest }, Expense>;
  update_expense: Cmd<{ expense: Expense; lines?: ExpenseLine[] }, null>;
  update_expense_lines: Cmd<{ expenseId: string; lines: ExpenseLine[] }, null>;
  mark_expense_as_paid: Cmd<{ expenseId: string }, null>;
  delete_expense: Cmd<{ id: string }, null>;
  get_expense_categories: Cmd<{ companyId: string; includeInactive?: boolean }, ExpenseCategory[]>;
  create_expense_category: Cmd<{ category: ExpenseCategory }, ExpenseCategory>;
  update_expense_category: Cmd<{ category: ExpenseCategory }, ExpenseCategory>;
  delete_expense_category: Cmd<{ id: string }, null>;

  export_invoice_pdf: Cmd<{ invoiceId: string; path: string }, string>;
  export_offerte_pdf: Cmd<{ offerteId: string; path: string }, string>;
  export_credit_note_pdf: Cmd<{ creditNoteId: string; path: string }, string>;
  open_invoice_in_mail: Cmd<{ invoiceId: string }, null>;
  open_credit_note_in_mail: Cmd<{ creditNoteId: string }, null>;
  ensure_invoice_font_cached: Cmd<{ fontId: string }, null>;

  get_dashboard_stats: Cmd<{ companyId: string }, DashboardStats>;
  get_offerte_dashboard_stats: Cmd<None, OfferteDashboardStats>;
  get_monthly_revenue: Cmd<{ year: number } | { year: number; quarter: number | null; month: number | null }, MonthlyRevenue[]>;
  get_monthly_expenses: Cmd<{ year: number }, MonthlyExpenses[]>;
  get_expenses_by_category: Cmd<{ year: number; quarter: number | null; month: number | null }, ExpenseByCategory[]>;
  get_available_years: Cmd<None, number[]>;
  get_available_months: Cmd<{ year: number }, number[]>;
  get_available_quarters: Cmd<{ year: number }, number[]>;

  check_for_update: Cmd<None, UpdateManifest | null>;
  telemetry_get_opt_out: Cmd<None, boolean>;
  telemetry_set_opt_out: Cmd<{ optOut: boolean }, null>;
  telemetry_record_screen_view: Cmd<{ screen: string }, null>;
  telemetry_record_feature: Cmd<{ name: string; meta: null }, null>;
  telemetry_record_crash: Cmd<{ message: string }, null>;
  telemetry_record_update_check: Cmd<{ meta: UpdateCheckMeta }, null>;
}

export type UpdateCheckMeta =
  | { success: true; current_version: string; latest_version: string; update_available: boolean }
  | { success: false; current_version: string };

export type CommandName = keyof CommandTable;
export type CommandArgs<K extends CommandName> = CommandTable[K]['args'];
export type CommandResult<K extends CommandName> = CommandTable[K]['result'];

/** Typed form of the shim: the table decides what goes in and what comes back. */
export function call<K extends CommandName>(name: K, args: CommandArgs<K>): Promise<CommandResult<K>> {
  return followCommand(name, invokeCommand(name, args as Record<string, unknown>) as Promise<CommandResult<K>>);
}
