import type { FrontScreens, Pages } from '../../lib/navigation';
import { SettingsPage } from './SettingsPage';

// The screens this feature adds to the frame.
export const pages = { settings: SettingsPage } satisfies Pages;
export const fronts = {} satisfies FrontScreens;
