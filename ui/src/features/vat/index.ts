import type { FrontScreens, Pages } from '../../lib/navigation';

// The screens this feature adds to the frame.
export const pages: Pages = {};
export const fronts: FrontScreens = {};
