/** A front screen while what it shows is being read: "Laden..." alone, marked busy, and nothing to type in. */
export function FrontLoading({ screen }: { screen: string }) {
  return (
    <div data-testid={`front-${screen}`} aria-busy="true" className="flex h-screen items-center justify-center bg-bg text-text-secondary">
      Laden...
    </div>
  );
}
