import type { FrontScreens, Pages } from '../../lib/navigation';
import { ExpenseCategoriesScreen } from './ExpenseCategoriesScreen';
import { ExpenseEditor } from './ExpenseEditor';
import { ExpenseList } from './ExpenseList';

// The screens this feature adds to the frame.
export const pages = { expenses: ExpenseList } satisfies Pages;
export const fronts = { expense_editor: ExpenseEditor, expense_categories: ExpenseCategoriesScreen } satisfies FrontScreens;
