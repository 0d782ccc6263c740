import { call, type UpdateCheckMeta } from './commandTable';

// The reporting calls start the command and return at once: usage reports
// must never hold up or break a screen.

export function recordScreenView(screen: string): void {
  call('telemetry_record_screen_view', { screen }).catch((e: unknown) =>
    console.error('[Telemetry] recordScreenView failed:', e),
  );
}

export function recordFeature(name: string): void {
  call('telemetry_record_feature', { name, meta: null }).catch((e: unknown) =>
    console.error('[Telemetry] recordFeature failed:', e),
  );
}

export function recordCrash(message: string): void {
  call('telemetry_record_crash', { message }).catch((e: unknown) =>
    console.error('[Telemetry] recordCrash failed:', e),
  );
}

export function recordUpdateCheck(meta: UpdateCheckMeta): void {
  call('telemetry_record_update_check', { meta }).catch((e: unknown) =>
    console.error('[Telemetry] recordUpdateCheck failed:', e),
  );
}

export function getTelemetryOptOut(): Promise<boolean> {
  return call('telemetry_get_opt_out', {});
}

export async function setTelemetryOptOut(optOut: boolean): Promise<void> {
  await call('telemetry_set_opt_out', { optOut });
}

/** The crash text of an unhandled rejection: an error's message, else the reason as text. */
export function rejectionCrashMessage(reason: unknown): string {
  return 'unhandledrejection: ' + (reason instanceof Error ? reason.message : String(reason));
}

/** The crash text of a render error: its name, ": " and its message. */
export function renderCrashMessage(error: Error): string {
  return `${error.name}: ${error.message}`;
}
