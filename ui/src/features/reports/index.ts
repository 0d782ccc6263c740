import type { FrontScreens, Pages } from '../../lib/navigation';
import { ReportsPage } from './ReportsPage';

// The screens this feature adds to the frame.
export const pages = { reports: ReportsPage } satisfies Pages;
export const fronts = {} satisfies FrontScreens;
