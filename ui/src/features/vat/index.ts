import type { FrontScreens, Pages } from '../../lib/navigation';
import { VatPage } from './VatPage';

// The screens this feature adds to the frame.
export const pages = { vat: VatPage } satisfies Pages;
export const fronts = {} satisfies FrontScreens;
