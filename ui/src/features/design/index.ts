import type { FrontScreens, Pages } from '../../lib/navigation';
import { InvoiceCustomization } from './InvoiceCustomization';

// The screens this feature adds to the frame.
export const pages = {} satisfies Pages;
export const fronts = { invoice_customization: InvoiceCustomization } satisfies FrontScreens;
