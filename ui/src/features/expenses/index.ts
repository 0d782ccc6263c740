import type { FrontScreens, Pages } from '../../lib/navigation';
import { ExpenseList } from './ExpenseList';

// The screens this feature adds to the frame.
export const pages: Pages = { expenses: ExpenseList };
export const fronts: FrontScreens = {};
