import type { FrontScreens, Pages } from '../../lib/navigation';
import { InvoiceCustomization } from './InvoiceCustomization';

// The screens this feature adds to the frame.
export const pages: Pages = {};
export const fronts: FrontScreens = { invoice_customization: InvoiceCustomization };
