import type { FrontScreens, Pages } from '../../lib/navigation';
import { InvoiceList } from './InvoiceList';

// The screens this feature adds to the frame.
export const pages: Pages = { invoices: InvoiceList };
export const fronts: FrontScreens = {};
