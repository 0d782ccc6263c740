import type { FrontScreens, Pages } from '../../lib/navigation';
import { OfferteEditor } from './OfferteEditor';
import { OfferteList } from './OfferteList';

// The screens this feature adds to the frame.
export const pages: Pages = { offertes: OfferteList };
export const fronts: FrontScreens = { offerte_editor: OfferteEditor };
