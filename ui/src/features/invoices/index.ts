import type { FrontScreens, Pages } from '../../lib/navigation';
import { CreditNoteEditor } from './CreditNoteEditor';
import { InvoiceEditor } from './InvoiceEditor';
import { InvoiceList } from './InvoiceList';

// The screens this feature adds to the frame.
export const pages = { invoices: InvoiceList } satisfies Pages;
export const fronts = { invoice_editor: InvoiceEditor, credit_note_editor: CreditNoteEditor } satisfies FrontScreens;
