import type { Dispatch } from 'react';
import type { FrameAction, FrontRecords } from '../lib/navigation';
import { holdsUnsavedInput, mayDiscard } from '../lib/unsavedChanges';
import { activeFront, FRONT_ORDER } from './frame';

type OpenAction = Extract<FrameAction, { type: 'open' }>;

/**
 * Opens a front screen from the menu. A screen earlier in the order takes the
 * window from the one shown, which then lets go of its form: when that form
 * holds unsaved input, the user is asked first.
 */
export async function openFront(
  front: Partial<FrontRecords>,
  action: OpenAction,
  dispatch: Dispatch<FrameAction>,
): Promise<void> {
  const shown = activeFront(front);
  const covers = shown !== null && FRONT_ORDER.indexOf(action.screen) < FRONT_ORDER.indexOf(shown);
  if (covers && !(await mayDiscard(holdsUnsavedInput(shown)))) return;
  dispatch(action);
}
