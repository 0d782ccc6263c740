import { ActionBar } from '../components/ActionBar';

/** Stands in for a front screen that is not built yet, so it can still be left. */
export function FrontPlaceholder({ screen, onClose }: { screen: string; onClose: () => void }) {
  return (
    <div className="flex h-screen flex-col bg-bg" data-testid={`front-${screen}`}>
      <ActionBar actions={[]} onBack={onClose} />
    </div>
  );
}
