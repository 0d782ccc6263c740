import type {
  CreditNoteStatusValue,
  ExpenseCategory,
  InvoiceStatusValue,
  OfferteEffectiveStatus,
  PaymentMethodValue,
} from './types';

export type BadgeTone = 'neutral' | 'info' | 'success' | 'warning' | 'danger' | 'purple';

export interface StatusBadge {
  label: string;
  tone: BadgeTone;
}

export const monthAbbreviations = [
  'Jan', 'Feb', 'Mrt', 'Apr', 'Mei', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dec',
] as const;

export const monthNames = [
  'januari', 'februari', 'maart', 'april', 'mei', 'juni',
  'juli', 'augustus', 'september', 'oktober', 'november', 'december',
] as const;

export const InvoiceStatus = {
  DRAFT: 'draft',
  SENT: 'sent',
  PAID: 'paid',
  OVERDUE: 'overdue',
  CANCELLED: 'cancelled',
} as const satisfies Record<string, InvoiceStatusValue>;

export const PaymentMethod = {
  BANK_TRANSFER: 'bank_transfer',
  CASH: 'cash',
  CARD: 'card',
  OTHER: 'other',
} as const satisfies Record<string, PaymentMethodValue>;

export const invoiceStatusBadges: Record<InvoiceStatusValue, StatusBadge> = {
  draft: { label: 'Concept', tone: 'neutral' },
  sent: { label: 'Verzonden', tone: 'info' },
  paid: { label: 'Betaald', tone: 'success' },
  overdue: { label: 'Verlopen', tone: 'danger' },
  cancelled: { label: 'Geannuleerd', tone: 'neutral' },
};

export const quoteStatusBadges: Record<OfferteEffectiveStatus, StatusBadge> = {
  concept: { label: 'Concept', tone: 'neutral' },
  verstuurd: { label: 'Verstuurd', tone: 'info' },
  geaccepteerd: { label: 'Geaccepteerd', tone: 'success' },
  afgewezen: { label: 'Afgewezen', tone: 'danger' },
  verlopen: { label: 'Verlopen', tone: 'warning' },
};

export const creditNoteStatusBadges: Record<CreditNoteStatusValue, StatusBadge> = {
  draft: { label: 'Concept', tone: 'neutral' },
  sent: { label: 'Verzonden', tone: 'purple' },
};

/** In the order the expense editor offers them. */
export const paymentMethodLabels: Record<PaymentMethodValue, string> = {
  bank_transfer: 'Bankoverschrijving',
  card: 'Pinpas/Creditcard',
  cash: 'Contant',
  other: 'Overig',
};

/** The fixed category keys an expense may carry instead of a category name. */
export const expenseCategoryLabels: Record<string, string> = {
  office: 'Kantoorbenodigdheden',
  travel: 'Reiskosten',
  software: 'Software & Abonnementen',
  marketing: 'Marketing & Advertenties',
  equipment: 'Apparatuur',
  professional_services: 'Professionele diensten',
  other: 'Overig',
};

/** The category text an expense stands under, given the user's categories. */
export function resolveExpenseCategory(stored: string, categories: ExpenseCategory[]): string {
  const names = new Set(categories.map((c) => c.name));
  if (names.has(stored)) return stored;
  const dutch = Object.hasOwn(expenseCategoryLabels, stored) ? expenseCategoryLabels[stored] : undefined;
  return dutch !== undefined && names.has(dutch) ? dutch : stored;
}

/** The effective statuses whose quotes may be deleted. */
export const deletableOfferteStatuses: readonly OfferteEffectiveStatus[] = ['concept', 'afgewezen', 'verlopen'];
