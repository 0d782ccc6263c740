import type { FrontScreens, Pages } from '../../lib/navigation';
import { BusinessDetail } from './BusinessDetail';
import { BusinessEditor } from './BusinessEditor';
import { ContactDetail } from './ContactDetail';
import { ContactEditor } from './ContactEditor';
import { RelationsPage } from './RelationsPage';

// The screens this feature adds to the frame.
export const pages = { businesses: RelationsPage } satisfies Pages;
export const fronts = {
  business_editor: BusinessEditor,
  business_detail: BusinessDetail,
  contact_editor: ContactEditor,
  contact_detail: ContactDetail,
} satisfies FrontScreens;
