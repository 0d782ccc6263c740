import { Download, X } from 'lucide-react';
import { useState } from 'react';
import { openUrl } from '../../lib/services';
import { readText, writeText } from '../../lib/storage';
import { DISMISSED_KEY, type UpdateInfo } from './updateCheck';
import { checkDownloadUrl } from './version';

// Decided once per page load: a bar closed for a version stays closed until the next load.
let dismissedThisLoad: boolean | null = null;

export function UpdateBanner({ info }: { info: UpdateInfo }) {
  const [hidden, setHidden] = useState(() => {
    if (dismissedThisLoad === null) dismissedThisLoad = readText(DISMISSED_KEY) === info.latestVersion;
    return dismissedThisLoad;
  });
  if (hidden) return null;

  const download = () => {
    const verdict = checkDownloadUrl(info.downloadUrl);
    if (verdict === 'invalid') {
      console.error('[UpdateBanner] Invalid download URL:', info.downloadUrl);
      return;
    }
    if (verdict === 'untrusted') {
      console.error('[UpdateBanner] Untrusted download URL rejected:', info.downloadUrl);
      return;
    }
    void openUrl(info.downloadUrl);
  };

  const close = () => {
    writeText(DISMISSED_KEY, info.latestVersion);
    dismissedThisLoad = true;
    setHidden(true);
  };

  return (
    <div
      data-testid="update-banner"
      className="fixed inset-x-0 bottom-0 z-[90] flex items-center justify-between gap-4 bg-warning px-4 py-2.5 text-sm text-white shadow-lg"
    >
      <div className="flex min-w-0 items-center gap-2">
        <Download size={16} className="shrink-0" />
        <span className="shrink-0 font-bold">Update beschikbaar — v{info.latestVersion}</span>
        {info.releaseNotes !== '' && (
          <>
            <span className="opacity-60">·</span>
            <span className="truncate opacity-80">{info.releaseNotes}</span>
          </>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <button
          type="button"
          onClick={download}
          className="inline-flex items-center gap-1.5 rounded-md bg-white/20 px-3 py-1 font-medium text-white hover:bg-white/30 active:bg-white/40"
        >
          <Download size={14} />
          Downloaden
        </button>
        <button
          type="button"
          onClick={close}
          title="Sluiten"
          aria-label="Sluiten"
          className="inline-flex h-7 w-7 items-center justify-center rounded-md hover:bg-white/20"
        >
          <X size={16} />
        </button>
      </div>
    </div>
  );
}
