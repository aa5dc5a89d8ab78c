#include "facebook/picker/VTGraphReplies.h"

std::vector<FCGraphObject> VTGraphReplyElements(const FCGraphValue& reply)
{
    std::vector<FCGraphObject> elements;
    const FCGraphObject* object = reply.graphObject();
    FCGraphObject wrapped;
    if (!object) {
        const FCGraphValue value = FCGraphObject::graphObjectWrappingObject(reply);
        if (!value.graphObject())
            return elements;
        wrapped = *value.graphObject();
        object = &wrapped;
    }
    const auto data = object->arrayForKey("data");
    if (!data)
        return elements;
    for (size_t i = 0; i < data->count(); ++i)
        if (auto element = data->dictionaryAtIndex(i); element && element->stringForKey("id"))
            elements.push_back(*element);
    return elements;
}
