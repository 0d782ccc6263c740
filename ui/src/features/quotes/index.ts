import type { FrontScreens, Pages } from '../../lib/navigation';
import { OfferteEditor } from './OfferteEditor';
import { OfferteList } from './OfferteList';

// The screens this feature adds to the frame.
export const pages = { offertes: OfferteList } satisfies Pages;
export const fronts = { offerte_editor: OfferteEditor } satisfies FrontScreens;
