import type { FrontScreens, Pages } from '../../lib/navigation';
import { DashboardPage } from './DashboardPage';

// The screens this feature adds to the frame.
export const pages = { dashboard: DashboardPage } satisfies Pages;
export const fronts = {} satisfies FrontScreens;
