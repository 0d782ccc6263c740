import type { FrontScreens, Pages } from '../../lib/navigation';
import { ExpenseCategoriesScreen } from './ExpenseCategoriesScreen';
import { ExpenseEditor } from './ExpenseEditor';
import { ExpenseList } from './ExpenseList';

// The screens this feature adds to the frame.
export const pages: Pages = { expenses: ExpenseList };
export const fronts: FrontScreens = { expense_editor: ExpenseEditor, expense_categories: ExpenseCategoriesScreen };
