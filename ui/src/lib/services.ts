import { invokeCommand } from './bridge';

// The framework's own facilities, reached through the same shim under their
// role names. A cancelled dialog is no failure: open and save answer null,
// ask answers false.

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  directory: boolean;
  multiple: false;
  title?: string;
  filters?: FileFilter[];
}

export interface SaveDialogOptions {
  defaultPath: string;
  filters: FileFilter[];
}

export type DialogKind = 'info' | 'warning';

/** The chosen path, or null when cancelled; a list answer counts by its first path. */
export async function openFileDialog(options: OpenDialogOptions): Promise<string | null> {
  const answer = await invokeCommand('dialog_open_file', { options });
  if (Array.isArray(answer)) return typeof answer[0] === 'string' ? answer[0] : null;
  return typeof answer === 'string' ? answer : null;
}

export async function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  const answer = await invokeCommand('dialog_save_file', { options });
  return typeof answer === 'string' ? answer : null;
}

export async function messageDialog(message: string, title: string, kind: DialogKind): Promise<void> {
  await invokeCommand('dialog_message', { message, title, kind });
}

export interface AskOptions {
  title: string;
  kind: DialogKind;
  okLabel?: string;
  cancelLabel?: string;
}

/** True only when the user chose yes. */
export async function askDialog(message: string, options: AskOptions): Promise<boolean> {
  const answer = await invokeCommand('dialog_ask', { message, ...options });
  return answer === true;
}

export async function openUrl(url: string): Promise<void> {
  await invokeCommand('shell_open_url', { url });
}

export async function openPath(path: string): Promise<void> {
  await invokeCommand('shell_open_path', { path });
}

export async function revealInFolder(path: string): Promise<void> {
  await invokeCommand('shell_reveal_in_folder', { paths: [path] });
}

export async function notificationPermissionGranted(): Promise<boolean> {
  return (await invokeCommand('notification_permission_granted', {})) === true;
}

/** Native events (the menu's): the handler gets the event's payload. */
export { listen } from './bridge';
