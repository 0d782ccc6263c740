import { lazy, type ComponentType } from 'react';

/** Code fetched once and kept once it is there; a failed fetch may be tried again. */
export interface Code<M> {
  load: () => Promise<M>;
  /** The module, when it is there already. */
  now: () => M | undefined;
}

export function fetchedOnce<M>(fetch: () => Promise<M>): Code<M> {
  let module: M | undefined;
  let pending: Promise<M> | undefined;
  const load = (): Promise<M> =>
    (pending ??= fetch().then(
      (m) => (module = m),
      (e: unknown) => {
        pending = undefined;
        throw e;
      },
    ));
  return { load, now: () => module };
}

/**
 * A component whose code arrives later (React's lazy) that draws at once,
 * with no round through its Suspense fallback, when `now` already gives it.
 */
export function lazyDrawn<P extends object>(load: () => Promise<ComponentType<P>>, now: () => ComponentType<P> | undefined): ComponentType<P> {
  return lazy(() => {
    const Component = now();
    if (!Component) return load().then((c) => ({ default: c }));
    // A thenable that answers at once: lazy takes it as loaded within the
    // same render, where a promise would wait for the next one.
    const loaded = { then: (resolve: (module: { default: ComponentType<P> }) => void) => resolve({ default: Component }) };
    return loaded as unknown as Promise<{ default: ComponentType<P> }>;
  }) as unknown as ComponentType<P>;
}
