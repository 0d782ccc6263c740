import { useCallback, useEffect, useState } from 'react';
import { APP_VERSION } from '../../lib/appInfo';
import { checkForUpdate } from '../../lib/commands';
import { messageDialog } from '../../lib/services';
import { readText, writeText } from '../../lib/storage';
import { recordUpdateCheck } from '../../lib/telemetry';
import { CACHE_KEY, createUpdateChecker, type CheckResult, type UpdateInfo } from './updateCheck';

// One checker and one set of update information per page load.
let publishInfo: (info: UpdateInfo) => void = () => {};
let currentInfo: UpdateInfo | null = null;
let startupCheckStarted = false;

const check = createUpdateChecker({
  currentVersion: APP_VERSION,
  fetchManifest: checkForUpdate,
  readCache: () => readText(CACHE_KEY),
  writeCache: (text) => writeText(CACHE_KEY, text),
  now: () => Date.now(),
  report: recordUpdateCheck,
  setInfo: (info) => {
    currentInfo = info;
    publishInfo(info);
  },
});

export function useUpdateCheck(): { info: UpdateInfo | null; checkNow: () => Promise<CheckResult> } {
  const [info, setInfo] = useState<UpdateInfo | null>(currentInfo);

  useEffect(() => {
    publishInfo = setInfo;
    if (!startupCheckStarted) {
      startupCheckStarted = true;
      void check(false);
    }
    return () => {
      publishInfo = () => {};
    };
  }, []);

  const checkNow = useCallback(() => check(true), []);
  return { info, checkNow };
}

/** The menu's "Controleer op updates…": a forced check and one dialog with its outcome. */
export async function reportForcedCheck(result: CheckResult): Promise<void> {
  if (result.status === 'available') {
    await messageDialog(
      `Versie ${result.latestVersion} is beschikbaar. Download deze via de melding onderaan het scherm.`,
      'Update beschikbaar',
      'info',
    );
  } else if (result.status === 'up-to-date') {
    await messageDialog(`Je gebruikt de nieuwste versie (${APP_VERSION}).`, 'Geen updates', 'info');
  } else {
    await messageDialog(
      'Kon niet controleren op updates. Controleer je internetverbinding en probeer het opnieuw.',
      'Controle mislukt',
      'warning',
    );
  }
}
