/* order_times.c: prints when each order of a module starts, as libopenmpt
 * plays it from the start: one line "<order> <seconds>" per order of the
 * order list, for the end-to-end scripts that check the demo's scenes against
 * the music. Built by those scripts (cc ... -lopenmpt).
 * Usage: order_times <module file>; status 1 when libopenmpt cannot read it. */
#include <libopenmpt/libopenmpt.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    FILE* file = fopen(argv[1], "rb");
    if (!file) return 1;
    size_t size = 0, capacity = 1 << 16, got;
    char* data = malloc(capacity);
    while (data && (got = fread(data + size, 1, capacity - size, file)) > 0) {
        size += got;
        if (size == capacity) data = realloc(data, capacity *= 2);
    }
    fclose(file);
    if (!data) return 1;
    openmpt_module* module =
        openmpt_module_create_from_memory2(data, size, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    free(data);
    if (!module) return 1;
    const int orders = openmpt_module_get_num_orders(module);
    for (int order = 0; order < orders; ++order)
        printf("%d %.3f\n", order, openmpt_module_set_position_order_row(module, order, 0));
    openmpt_module_destroy(module);
    return 0;
}
