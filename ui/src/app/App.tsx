import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { ThemeProvider } from './ThemeProvider';
import { ToastProvider } from './ToastProvider';
import { OnboardingScreen } from '../features/onboarding/OnboardingScreen';
import { startInvoiceReminders } from '../features/notifications/reminders';
import { UpdateBanner } from '../features/update/UpdateBanner';
import { reportForcedCheck, useUpdateCheck } from '../features/update/useUpdateCheck';
import { checkOnboarding, getCompany, reinitializeDatabase } from '../lib/commands';
import { setFormattingSettings } from '../lib/format';
import { recordScreenView } from '../lib/telemetry';
import { chooseNewDatabaseFolder, openOtherDatabase } from './databaseFlows';
import { changesShown, frameReducer, initialFrame, isListPage, screenName, type FrameAction, type FrameMode } from './frame';
import { LoadingScreen } from './Loading';
import { MenuThemeBridge } from './MenuThemeBridge';
import { actLeavingField, useMenuEvents } from './useMenuEvents';
import { Workspace } from './Workspace';

interface StartCheck {
  onboarding: boolean;
  /** Why the stored administration can't be opened now; the onboarding screen offers to try again. */
  problem: string | null;
}

/** Onboarding is needed unless a stored, initialised configuration is answered. */
async function checkStart(): Promise<StartCheck> {
  try {
    const config = await checkOnboarding();
    return { onboarding: !config || !config.initialized, problem: null };
  } catch (e) {
    console.error('[App] Onboarding check failed:', e);
    return { onboarding: true, problem: typeof e === 'string' && e !== '' ? e : null };
  }
}

export function App() {
  const [mode, setMode] = useState<FrameMode>('loading');
  const [presetFolder, setPresetFolder] = useState<string | undefined>(undefined);
  const [startProblem, setStartProblem] = useState<string | null>(null);
  const [frame, dispatch] = useReducer(frameReducer, initialFrame);
  const [, setSettingsLoaded] = useState(false);
  const databaseBusy = useRef(false);
  const { info, checkNow } = useUpdateCheck();

  const live = useRef(true);
  const start = useCallback(async () => {
    const { onboarding, problem } = await checkStart();
    if (!onboarding) {
      try {
        await reinitializeDatabase();
      } catch (e) {
        console.warn('[App] Reinitializing the database failed:', e);
      }
    }
    if (!live.current) return;
    setStartProblem(problem);
    setMode(onboarding ? 'onboarding' : 'working');
  }, []);

  useEffect(() => {
    live.current = true;
    void start();
    return () => {
      live.current = false;
    };
  }, [start]);

  useEffect(() => {
    if (mode !== 'working') return;
    getCompany().then(
      (company) => {
        setFormattingSettings(company);
        // Draw the screens again in the company's formats.
        setSettingsLoaded(true);
      },
      (e: unknown) => console.error('Failed to load formatting settings:', e),
    );
    return startInvoiceReminders();
  }, [mode]);

  const name = screenName(mode, frame);
  useEffect(() => {
    if (name !== null) recordScreenView(name);
  }, [name]);

  const fromMenu = (action: FrameAction) => {
    if (mode === 'working' && changesShown(frame, action)) actLeavingField(() => dispatch(action));
    else dispatch(action);
  };

  useMenuEvents({
    navigate: (page) => fromMenu({ type: 'navigate', page }),
    newInvoice: () => fromMenu({ type: 'menu_new', screen: 'invoice_editor' }),
    newOfferte: () => fromMenu({ type: 'menu_new', screen: 'offerte_editor' }),
    newExpense: () => fromMenu({ type: 'menu_new', screen: 'expense_editor' }),
    newBusiness: () => fromMenu({ type: 'menu_new', screen: 'business_editor' }),
    refresh: () => {
      if (isListPage(frame.page)) fromMenu({ type: 'refresh', page: frame.page });
    },
    newDatabase: () => {
      if (databaseBusy.current) {
        console.log('[App] Database operation already in progress, ignoring menu:new_database');
        return;
      }
      databaseBusy.current = true;
      void chooseNewDatabaseFolder()
        .then((folder) => {
          if (folder === null) return;
          setPresetFolder(folder);
          setMode('onboarding');
        })
        .finally(() => {
          databaseBusy.current = false;
        });
    },
    openDatabase: () => {
      if (databaseBusy.current) {
        console.log('[App] Database operation already in progress, ignoring menu:open_database');
        return;
      }
      databaseBusy.current = true;
      void openOtherDatabase().then((reloading) => {
        if (!reloading) databaseBusy.current = false;
      });
    },
    checkUpdates: async () => {
      await reportForcedCheck(await checkNow());
    },
  });

  return (
    <ThemeProvider>
      <ToastProvider>
        <MenuThemeBridge />
        {mode === 'loading' && <LoadingScreen />}
        {mode === 'onboarding' && (
          <OnboardingScreen key={presetFolder ?? ''} presetFolder={presetFolder} problem={startProblem} onRetry={start} />
        )}
        {mode === 'working' && <Workspace frame={frame} dispatch={dispatch} />}
        {info && <UpdateBanner info={info} />}
      </ToastProvider>
    </ThemeProvider>
  );
}
