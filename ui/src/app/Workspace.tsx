import type { Dispatch } from 'react';
import { getInvoices } from '../lib/commands';
import { AppHeader } from './AppHeader';
import { activeFront, isListPage, pageToShow, type FrameAction, type FrameState } from './frame';
import { FrontPlaceholder } from './FrontPlaceholder';
import { Sidebar } from './Sidebar';

/** Opens an invoice by its id: the invoices page, and its editor when the invoice exists. */
export async function openInvoiceById(id: string, dispatch: Dispatch<FrameAction>): Promise<void> {
  try {
    const invoice = (await getInvoices()).find((i) => i.id === id);
    dispatch({ type: 'navigate', page: 'invoices' });
    if (invoice) dispatch({ type: 'open', screen: 'invoice_editor', record: invoice });
  } catch (e) {
    console.error('[App] Failed to open invoice:', e);
    dispatch({ type: 'navigate', page: 'invoices' });
  }
}

/** The working state: a front screen over everything, or sidebar, header and page. */
export function Workspace({ frame, dispatch }: { frame: FrameState; dispatch: Dispatch<FrameAction> }) {
  const front = activeFront(frame.front);
  if (front) return <FrontPlaceholder screen={front} onClose={() => dispatch({ type: 'close', screen: front })} />;

  const page = pageToShow(frame.page);
  return (
    <div className="flex h-screen overflow-hidden bg-bg">
      <Sidebar current={page} onSelect={(p) => dispatch({ type: 'navigate', page: p })} />
      <div className="flex min-w-0 flex-1 flex-col">
        <AppHeader onOpenInvoiceById={(id) => void openInvoiceById(id, dispatch)} />
        <main
          key={isListPage(page) ? `${page}-${frame.refresh[page]}` : page}
          data-testid={`page-${page}`}
          className="min-h-0 flex-1 overflow-y-auto p-6"
        />
      </div>
    </div>
  );
}
