import type { FrontScreens, Pages } from '../../lib/navigation';
import { CreditNoteEditor } from './CreditNoteEditor';
import { InvoiceEditor } from './InvoiceEditor';
import { InvoiceList } from './InvoiceList';

// The screens this feature adds to the frame.
export const pages: Pages = { invoices: InvoiceList };
export const fronts: FrontScreens = { invoice_editor: InvoiceEditor, credit_note_editor: CreditNoteEditor };
